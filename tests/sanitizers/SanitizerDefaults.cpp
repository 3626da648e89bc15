// Default options of the sanitizers, built into every test program of a
// sanitized build so that a plain `ctest` runs with them.

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" LEAK_SUPPRESSIONS;
}
