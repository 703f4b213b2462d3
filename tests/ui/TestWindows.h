#pragma once
// The program's state for windows that tests derive from CFloatWnd: the holder is a base listed
// before the window, so the state is made before the window that refers to it and outlives it.
#include "app/ProgramState.h"
#include "ui/CFloatWnd.h"

namespace testsupport {

struct ProgramStateHolder {
    ProgramState state;
};

// A main window with a program state of its own.
class OwnStateFloatWnd : private ProgramStateHolder, public CFloatWnd {
public:
    OwnStateFloatWnd() : CFloatWnd(ProgramStateHolder::state) {}
};

} // namespace testsupport
