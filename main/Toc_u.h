#pragma once
// Toc: the disc load worker. Its body runs on a thread of its own, but every step that
// touches the window, its timers, the player or the disc record is carried out on the UI
// thread, and the worker waits for each (Qt::BlockingQueuedConnection). The window outlives
// its worker: closing is refused while a disc loads, and a player error ends the process.

#include <QPointer>
#include <QThread>
#include <cstdint>
#include <functional>

class TCdPlayer;
class TMain;

class Toc : public QThread {
    Q_OBJECT

public:
    // Starts at once; the object deletes itself when its body has returned.
    explicit Toc(TMain* main);

protected:
    void run() override;  // Execute

private:
    void Execute();
    // Carries out one step on the UI thread and waits for it.
    void Ui(const std::function<void()>& step);
    // UI thread: selects the first List item of the track, else the last item.
    void SelectTrack(uint8_t track);
    // The disc cannot be held: the window shows it as a disc it cannot play.
    void EndWithoutDisc(TCdPlayer* player);
    TMain* main;
};

void DisableForLoad(TMain& main);

// The worker most recently started (null once it has ended).
extern QPointer<Toc> LastToc;
