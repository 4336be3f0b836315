#pragma once
// A fresh home for a test of the window layer: that of TestEnv, with message boxes, ending the
// program and shell opens recorded instead of done, and the record empty at the start and end.

#include "support/TestEnv.h"

class WindowTestEnv : public TestEnv {
public:
    WindowTestEnv();
    ~WindowTestEnv() override;
};
