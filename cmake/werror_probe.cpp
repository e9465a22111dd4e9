// Compiled only by the test a_warning_fails_the_build: the unused variable is
// a warning, which KORVANTA_WERROR must turn into an error.
int werrorProbe() {
  int unused = 0;
  return 1;
}
