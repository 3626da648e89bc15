/*
 * Sends key, mouse and wheel events straight to a widget, sets up two views side by side for
 * comparison, and splits a test program's arguments. Events go through QApplication::sendEvent, so
 * the widget's handlers have run by the time a call returns. Key and mouse events take their time
 * from one shared clock. The window is used in order: construct it, show() the pair, then check
 * ready() before relying on focus.
 */
#include "testsupport/Input.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>
#include <string_view>

namespace input {

namespace {

// Milliseconds, as a platform stamps its events: what waits on the clock
// (type-ahead, Qt's timers) sees the same time in the event as on the clock.
quint64 now()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    // The offset keeps even the first stamp far from 0, the value an input event has when nobody
    // stamped it.
    return quint64(clock.elapsed()) + 1000000;
}

} // namespace

void key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // One keystroke is three events in the order Qt delivers them: a widget may claim the key in
    // ShortcutOverride before it sees the press.
    for (const QEvent::Type type :
         {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, modifiers, text);
        event.setTimestamp(now());
        QApplication::sendEvent(widget, &event);
    }
}

void mouse(QWidget* viewport, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers, QPoint at)
{
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, modifiers);
    event.setTimestamp(now());
    QApplication::sendEvent(viewport, &event);
}

void wheel(QWidget* viewport, int delta, Qt::KeyboardModifiers modifiers)
{
    // The wheel turns over the middle of the viewport. delta is a vertical angle in eighths of a
    // degree, so -120 is one usual notch down.
    const QPoint at(viewport->width() / 2, viewport->height() / 2);
    QWheelEvent event(at, viewport->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

QPoint point(const QString& coordinates, int first)
{
    // With "5,7,20,30", first = 2 gives (20, 30). A missing or non-numeric part becomes 0.
    const QStringList parts = coordinates.split(u',');
    return {parts.value(first).toInt(), parts.value(first + 1).toInt()};
}

SideBySideWindow::SideBySideWindow()
    : m_style(QStyleFactory::create(QStringLiteral("Fusion")))
{
    // setStyle() takes no ownership, so m_style has to live as long as the widgets that use it.
    m_window.setStyle(m_style.get());
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    m_window.setFont(font);
}

SideBySideWindow::~SideBySideWindow() = default;

void SideBySideWindow::show(QWidget* ours, QWidget* qts, QSize size)
{
    for (QWidget* view : {ours, qts}) {
        view->setStyle(m_style.get());
        view->resize(size);
    }
    // A gap of 10 pixels parts the views: at 200 by 100 the second starts at x = 210 and the
    // window is 410 wide.
    qts->move(size.width() + 10, 0);
    m_window.resize(2 * size.width() + 10, size.height());
    m_window.show();
}

bool SideBySideWindow::ready()
{
    // Active, so that the view given the focus has it, as a user's has.
    m_window.activateWindow();
    return QTest::qWaitForWindowExposed(&m_window) && QTest::qWaitForWindowActive(&m_window);
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    // Starts at 0 so that the program name stays first in the list for Qt Test. "--seeds" takes
    // the next argument with it; as the last argument it has no value and is passed on like any
    // other.
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--seeds" && i + 1 < argc)
            options.seeds = std::atoi(argv[++i]);
        else if (argument == "--trace")
            options.trace = true;
        else
            options.qtTest.push_back(argv[i]);
    }
    // Ends the list as argv ends, with a null pointer that is counted in its size.
    options.qtTest.push_back(nullptr);
    return options;
}

} // namespace input
