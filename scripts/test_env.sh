# The environment every test run gets (sourced by test.sh and retest.sh).
# The outside judges (python3, iconv, compress, ...) are the Debian programs
# setup.sh installs; a version manager's shims earlier in PATH would run
# several shells for every call and triple the tests' CPU time.
export PATH="/usr/bin:/bin:$PATH"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Tests of allocation failure ask for absurd sizes and expect a null pointer.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:allocator_may_return_null=1
