#include "support/WindowTestEnv.h"

#include "platform/shell/Shell.h"
#include "platform/ui/Ui.h"

WindowTestEnv::WindowTestEnv() {
    ui::SetRecording(true);
    ui::ClearRecord();
    shell::RecordedOpens().clear();
}

WindowTestEnv::~WindowTestEnv() {
    ui::ClearRecord();
    shell::RecordedOpens().clear();
}
