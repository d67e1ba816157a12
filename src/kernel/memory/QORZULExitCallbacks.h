// Running the exit callbacks of the light session and choosing the exit code
// from the at-exit results; used by the end of process.
#ifndef QOR_kernel_memory_QORZULExitCallbacks_h
#define QOR_kernel_memory_QORZULExitCallbacks_h

namespace qor::kernel {

// Codes other than 87, 88 and 89 win (the last one, but 84 stays once seen);
// without one 88; then 87, which outranks 89.
class ExitCodeChoice {
 public:
  void Add(int code);
  int Final() const;
  int Chosen() const { return _Chosen; }
  // The leak watchdog may change the chosen code.
  int& ChosenForWatchdog() { return _Chosen; }

 private:
  int _Chosen = 0;
  int _Code88 = 0;
  int _Code87or89 = 0;
};

// Builds the light session (load sequence).
void BuildLightSession();

// Every non-null before-exit slot, in slot order; results ignored.
void RunBeforeExitCallbacks();
// Every non-null at-exit slot, in slot order; non-zero results go to the
// choice while no test program has given its own exit code.
void RunAtExitCallbacks(ExitCodeChoice& choice);

}  // namespace qor::kernel

#endif
