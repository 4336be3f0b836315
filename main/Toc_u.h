#pragma once
// Toc: the disc load worker. Its body runs on a thread of its own, but every step that
// touches the window, its timers, the player or the disc record is carried out on the UI
// thread, and the worker waits for each (Qt::BlockingQueuedConnection).

#include <QPointer>
#include <QThread>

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
    TMain* main;
};

void DisableForLoad(TMain& main);

// The worker most recently started (null once it has ended).
extern QPointer<Toc> LastToc;
