// The libcurl calls the network client makes, loaded the first time one of them is needed.
// The programs do not link libcurl: most runs never reach the network (no server configured, a
// run that stops early), and loading the library with its TLS, Kerberos and LDAP dependencies
// cost more than the rest of the start-up. These definitions take the library's own names, so
// the client is written against the plain libcurl API.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

namespace {

struct FuncionesCurl {
    CURLcode (*global_init)(long) = nullptr;
    void (*global_cleanup)() = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    bool cargada = false;
};

template <typename F>
bool Resuelve(void* biblioteca, const char* nombre, F& funcion) {
    funcion = reinterpret_cast<F>(::dlsym(biblioteca, nombre));
    return funcion != nullptr;
}

FuncionesCurl Carga() {
    FuncionesCurl f;
    void* biblioteca = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca) return f;
    f.cargada = Resuelve(biblioteca, "curl_global_init", f.global_init) &&
                Resuelve(biblioteca, "curl_global_cleanup", f.global_cleanup) &&
                Resuelve(biblioteca, "curl_easy_init", f.easy_init) &&
                Resuelve(biblioteca, "curl_easy_setopt", f.easy_setopt) &&
                Resuelve(biblioteca, "curl_easy_perform", f.easy_perform) &&
                Resuelve(biblioteca, "curl_easy_cleanup", f.easy_cleanup) &&
                Resuelve(biblioteca, "curl_easy_getinfo", f.easy_getinfo) &&
                Resuelve(biblioteca, "curl_easy_strerror", f.easy_strerror) &&
                Resuelve(biblioteca, "curl_slist_append", f.slist_append) &&
                Resuelve(biblioteca, "curl_slist_free_all", f.slist_free_all);
    if (!f.cargada) ::dlclose(biblioteca);
    return f;
}

// Global initialisations asked for before the library was needed are made when it is loaded,
// so a client that never sends anything never loads it.
struct Estado {
    std::mutex mutex;
    bool intentada = false;
    FuncionesCurl funciones;
    long pendientes = 0;
    long banderasPendientes = CURL_GLOBAL_DEFAULT;
};

Estado& Curl() {
    static Estado estado;
    return estado;
}

// The loaded functions, or none (cargada false) when libcurl is not installed.
const FuncionesCurl& Funciones() {
    Estado& e = Curl();
    std::lock_guard bloqueo(e.mutex);
    if (!e.intentada) {
        e.intentada = true;
        e.funciones = Carga();
        if (e.funciones.cargada)
            for (; e.pendientes > 0; --e.pendientes) e.funciones.global_init(e.banderasPendientes);
    }
    return e.funciones;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long banderas) {
    Estado& e = Curl();
    {
        std::lock_guard bloqueo(e.mutex);
        if (!e.intentada) {
            ++e.pendientes;
            e.banderasPendientes = banderas;
            return CURLE_OK;
        }
    }
    const FuncionesCurl& f = Funciones();
    return f.cargada ? f.global_init(banderas) : CURLE_OK;
}

void curl_global_cleanup(void) {
    Estado& e = Curl();
    {
        std::lock_guard bloqueo(e.mutex);
        if (!e.intentada) {
            if (e.pendientes > 0) --e.pendientes;
            return;
        }
    }
    const FuncionesCurl& f = Funciones();
    if (f.cargada) f.global_cleanup();
}

CURL* curl_easy_init(void) {
    const FuncionesCurl& f = Funciones();
    return f.cargada ? f.easy_init() : nullptr;
}

// Every option takes one argument whose type follows from the option's number, as in libcurl.
CURLcode curl_easy_setopt(CURL* curl, CURLoption opcion, ...) {
    const FuncionesCurl& f = Funciones();
    if (!f.cargada) return CURLE_FAILED_INIT;
    va_list argumentos;
    va_start(argumentos, opcion);
    CURLcode resultado;
    if (opcion < CURLOPTTYPE_OBJECTPOINT)
        resultado = f.easy_setopt(curl, opcion, va_arg(argumentos, long));
    else if (opcion < CURLOPTTYPE_FUNCTIONPOINT)
        resultado = f.easy_setopt(curl, opcion, va_arg(argumentos, void*));
    else if (opcion < CURLOPTTYPE_OFF_T)
        resultado = f.easy_setopt(curl, opcion, va_arg(argumentos, void (*)()));
    else if (opcion < CURLOPTTYPE_BLOB)
        resultado = f.easy_setopt(curl, opcion, va_arg(argumentos, curl_off_t));
    else
        resultado = f.easy_setopt(curl, opcion, va_arg(argumentos, void*));
    va_end(argumentos);
    return resultado;
}

CURLcode curl_easy_perform(CURL* curl) {
    const FuncionesCurl& f = Funciones();
    return f.cargada ? f.easy_perform(curl) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup(CURL* curl) {
    if (curl == nullptr) return;
    const FuncionesCurl& f = Funciones();
    if (f.cargada) f.easy_cleanup(curl);
}

// Every information item is written through one pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO dato, ...) {
    const FuncionesCurl& f = Funciones();
    if (!f.cargada) return CURLE_FAILED_INIT;
    va_list argumentos;
    va_start(argumentos, dato);
    const CURLcode resultado = f.easy_getinfo(curl, dato, va_arg(argumentos, void*));
    va_end(argumentos);
    return resultado;
}

const char* curl_easy_strerror(CURLcode codigo) {
    const FuncionesCurl& f = Funciones();
    return f.cargada ? f.easy_strerror(codigo) : "libcurl no está instalada";
}

curl_slist* curl_slist_append(curl_slist* lista, const char* texto) {
    const FuncionesCurl& f = Funciones();
    return f.cargada ? f.slist_append(lista, texto) : nullptr;
}

void curl_slist_free_all(curl_slist* lista) {
    if (lista == nullptr) return;
    const FuncionesCurl& f = Funciones();
    if (f.cargada) f.slist_free_all(lista);
}

} // extern "C"
