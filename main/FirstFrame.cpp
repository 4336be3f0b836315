#include "main/FirstFrame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace startup {

namespace {

// How long a window that shows no frame is waited for.
constexpr int LongestWaitMs = 500;

class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget* window, std::function<void()> work)
        : QObject(window), window(window), work(std::move(work)) {
        if (QWindow* handle = window->windowHandle()) {
            handle->installEventFilter(this);
        }
        QTimer::singleShot(LongestWaitMs, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            // The frame is drawn while this event is handled; the work comes after it.
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return false;
    }

private:
    void run() {
        if (!work) {
            return;
        }
        const std::function<void()> once = std::move(work);
        work = nullptr;
        if (QWindow* handle = window ? window->windowHandle() : nullptr) {
            handle->removeEventFilter(this);
        }
        once();
        deleteLater();
    }

    QPointer<QWidget> window;
    std::function<void()> work;
};

}  // namespace

void AfterFirstFrame(QWidget* window, std::function<void()> work) {
    new FirstFrameWatch(window, std::move(work));
}

}  // namespace startup
