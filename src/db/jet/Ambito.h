// Installs an object for the life of a scope: the most recently installed one still alive is
// the current one. Scopes may end in any order (an owner may be replaced before the one it
// replaced ends); each end unlinks only itself.
#pragma once

namespace jet {

template <class T>
class Ambito {
public:
    explicit Ambito(T& objeto) : objeto_(&objeto), anterior_(Cabeza()) { Cabeza() = this; }
    ~Ambito() {
        for (Ambito** p = &Cabeza(); *p; p = &(*p)->anterior_) {
            if (*p == this) {
                *p = anterior_;
                return;
            }
        }
    }
    Ambito(const Ambito&) = delete;
    Ambito& operator=(const Ambito&) = delete;

    // The current object; nullptr when none is installed.
    static T* Actual() { return Cabeza() ? Cabeza()->objeto_ : nullptr; }

private:
    static Ambito*& Cabeza() {
        static Ambito* cabeza = nullptr;
        return cabeza;
    }
    T* objeto_;
    Ambito* anterior_;
};

} // namespace jet
