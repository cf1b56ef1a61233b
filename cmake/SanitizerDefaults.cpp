// Linked into every program and test of a BVN_SANITIZE build, so the sanitizers run with
// the settings this code base needs wherever the program is started: by ctest, by the
// test listing at build time, by a test that starts Brevsend or Brevwatch, or by hand.
// Settings given in ASAN_OPTIONS / UBSAN_OPTIONS are read after these and win.
//
// Qt WebEngine frees some of its own objects with a delete that does not match the new
// (inside the library, not ours), and Qt and its plug-ins keep allocations to the end of
// the process, so those two checks and the leak check are off.

extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0:alloc_dealloc_mismatch=0:detect_leaks=0";
}

extern "C" const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
