#pragma once

class MException;

// Defined by the program: creates its one module and stores it as the global
// module; any exception is dropped and leaves the global module null.
void MCreateModuleInstance();
// Deletes the global module under the module lock and clears the pointers.
void MDestroyModuleInstance();
// Detects the processor's SIMD features.
void MInitializeProcessorFeatures();
// The exception's message in a message box (which also goes to standard error).
void MShowExceptionMessage(const MException& exception);

// The program's way from main to its end: processor features, the crash
// report for hardware faults, the module created, the arguments (argv[1..] as
// UTF-8), Initialize, the main run, the module destroyed. Returns the main
// run's result; -1 when the module could not be created or an exception
// ended the start. A hardware fault writes the crash text to standard error
// and ends the process with 255 at once.
int MMain(int argc, char** argv);
