// Sanitizer builds only: the libraries a program loads stay loaded until it ends. LeakSanitizer names
// an allocation's frames at the end of the run, and the frames of a library closed before that (the
// GL driver SDL and the GL loader take down with the window) are unknown to it, so that the
// suppressions of the system libraries' own allocations cannot match them.
extern "C" int dlclose(void *) { return 0; }
