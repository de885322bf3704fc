// Entry point: command line, wiring of platform, frontend and wizard, exit status.
int main() { return 0; }
