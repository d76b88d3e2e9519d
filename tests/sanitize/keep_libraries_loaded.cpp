// Linked into the game binary in the AddressSanitizer build only: dlclose does nothing,
// so the libraries loaded at run time (the GL driver and the LLVM it compiles shaders
// with) stay mapped until exit. The leak check then names them, and lsan.supp silences
// their own leaks by library name; leaks of ours are still reported.
extern "C" int dlclose(void*) {
    return 0;
}
