#pragma once
// The dialogs' tests: a main window on a virtual drive with a manual clock, modal dialogs
// driven through their menu commands, and a check that a dialog lays out its controls.

#include <QApplication>
#include <QComboBox>
#include <QObject>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "main/Main_u.h"
#include "platform/cdrom/Disc.h"
#include "support/TestDiscs.h"
#include "support/WindowTestEnv.h"

namespace dialogtest {

// An invented three-track disc: starts 00:02:00, 03:15:40, 07:01:10,
// the last track 04:20:30 long.
cdrom::Disc ThreeTrackDisc();

// A main window on drive E: holding a disc, its timers left to the test.
class Window {
public:
    explicit Window(const cdrom::Disc& disc);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False when the window did not finish loading the disc.
    bool loaded();
    // Closes the window and starts a new one on the same drive and database, as a new run of
    // the program would.
    void restart();
    TMain* operator->() { return main.get(); }
    TMain& w() { return *main; }
    const WindowTestEnv& env() const { return home; }
    ManualClock& clock() { return clk; }

    // Selects a track-list item as the user does.
    void pick(int index);
    // Selects a track and plays it.
    void play(int index);
    // The track the drive stands in and whether it plays.
    int driveTrack();
    bool drivePlays();

private:
    void start();
    void close();

    WindowTestEnv home;
    ManualClock clk;
    std::unique_ptr<TMain> main;
};

// Runs a command that shows a modal dialog of type D, with the steps run once it is up. The
// dialog is closed afterwards if the steps left it open. False when no such dialog came up.
template <class D>
bool RunModal(const std::function<void()>& command, const std::function<void(D&)>& steps) {
    bool ran = false;
    QObject guard;  // no step is left queued past this call
    QTimer::singleShot(0, &guard, [&] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        ran = true;
        steps(*dialog);
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    command();
    return ran;
}

// Chooses an item of a drop-down list as the user does.
void Choose(QComboBox* box, const QString& text);

// Every named control lies inside its dialog's client area, no two sibling controls overlap,
// and every caption fits its control in the control's font. The dialog is shown for the
// check, and a picture of it is left in /tmp for a person to look at.
void CheckLayout(QWidget* dialog, const QSize& clientSize, const QString& pictureName);

}  // namespace dialogtest

Q_DECLARE_METATYPE(cdrom::Disc)
