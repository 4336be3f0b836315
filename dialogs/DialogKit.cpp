#include "dialogs/DialogKit.h"

#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QToolButton>

#include "main/Main_u.h"

// The pictures live in a resource file of the core library; a static library drops it unless
// someone asks for it by name.
static void InitPictures() {
    Q_INIT_RESOURCE(ondrix);
}

namespace dialogs {

bool IsFixedPitch(const QFont& font) {
    const QFontMetrics fm(font);
    return fm.horizontalAdvance(QLatin1Char('i')) == fm.horizontalAdvance(QLatin1Char('W')) &&
           fm.horizontalAdvance(QLatin1Char('.')) == fm.horizontalAdvance(QLatin1Char('M'));
}

void MakeFixedDialog(QDialog* dialog, TMain* owner, const QString& caption, int width, int height,
                     CaptionButtons buttons) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::MSWindowsFixedSizeDialogHint;
    if (buttons == CaptionButtons::Close) {
        flags |= Qt::WindowCloseButtonHint;
    }
    dialog->setWindowFlags(flags);
    dialog->setWindowTitle(caption);
    if (owner) {
        dialog->setFont(owner->font());
    }
    dialog->setFixedSize(width, height);
    const QScreen* screen =
        owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), dialog->size());
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
}

QFont FixedPitchFont(int pixels) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(pixels);
    // Where the face and its substitutes are missing the match may not be fixed-pitch; the
    // system's fixed face keeps the columns lined up. (Fonts do not always say that they are
    // fixed-pitch, so their widths decide.)
    if (!IsFixedPitch(font)) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(pixels);
    }
    return font;
}

QFont FaceOf(const QWidget* widget, int pixels, bool bold) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const char* name, QPoint at, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(at);
    label->adjustSize();
    return label;
}

QLabel* MakeLabel(QWidget* parent, const char* name, QRect place, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, QRect place, const QString& caption,
                        Default isDefault) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setDefault(isDefault == Default::Yes);
    return button;
}

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& hint,
                             const char* picture, QSize iconSize) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setIcon(Picture(picture));
    button->setIconSize(iconSize);
    return button;
}

QFrame* MakeSunkenFrame(QWidget* parent, const char* name, QRect place) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(place);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return frame;
}

QIcon Picture(const char* name) {
    InitPictures();
    return QIcon(QStringLiteral(":/ondrix/") + QLatin1String(name));
}

QPixmap ProgramIcon(int size, qreal pixelRatio) {
    InitPictures();
    const int device = qRound(size * pixelRatio);
    QPixmap pixmap(device, device);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/ondrix/ondrix.svg"));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, device, device));
    painter.end();
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

}  // namespace dialogs
