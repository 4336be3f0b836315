// A Qt plug-in loaded into a program at its start (QT_QPA_GENERIC_PLUGINS=ondrixshown): once
// the program's first window is on screen, its first frame drawn, it writes a line to the
// descriptor in $ONDRIX_SHOWN_FD and ends the program at once. So the start-up of any Qt
// program, to its shown window, is timed from outside in the same way, without a line of its
// own code.

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>

namespace {

class ShownWatch : public QObject {
public:
    explicit ShownWatch(int fd) : QObject(qApp), fd(fd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !delivering) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed()) {
                // The window draws its first frame as it handles this event; the line goes
                // out right after, before anything else the program has queued.
                delivering = true;
                QCoreApplication::sendEvent(window, event);
                report();
            }
        }
        return false;
    }

private:
    void report() {
        const char line[] = "shown\n";
        [[maybe_unused]] const ssize_t written = ::write(fd, line, sizeof line - 1);
        std::_Exit(0);  // the time to the window is all that is measured
    }

    int fd;
    bool delivering = false;
};

}  // namespace

class ShownProbe : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "ShownProbe.json")

public:
    QObject* create(const QString&, const QString&) override {
        const int fd = qEnvironmentVariableIntValue("ONDRIX_SHOWN_FD");
        auto* watch = new ShownWatch(fd > 0 ? fd : STDOUT_FILENO);
        qApp->installEventFilter(watch);
        return watch;
    }
};

#include "ShownProbe.moc"
