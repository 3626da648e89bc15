#pragma once

#include <QEvent>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QStyle;

// Input sent straight to a widget, as the platform would deliver it, for the
// tests that drive our views and Qt's side by side.
namespace input {

// A key: the shortcut check, the press and the release.
void key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text);
void mouse(QWidget* viewport, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers, QPoint at);
// A turn of the wheel in the middle of the viewport, in eighths of a degree.
void wheel(QWidget* viewport, int delta, Qt::KeyboardModifiers modifiers);
// "x,y" (or its second pair with `first` 2) of a step's argument.
QPoint point(const QString& coordinates, int first = 0);

// A window that shows our view and Qt's side by side, in the Fusion style
// and DejaVu Sans at 13 px, as the tests that compare them want.
class SideBySideWindow
{
public:
    SideBySideWindow();
    ~SideBySideWindow();
    SideBySideWindow(const SideBySideWindow&) = delete;
    SideBySideWindow& operator=(const SideBySideWindow&) = delete;

    // The parent for both views.
    QWidget* window() { return &m_window; }
    // Puts both views at `size`, ours on the left, and shows the window.
    void show(QWidget* ours, QWidget* qts, QSize size);
    bool ready();

private:
    std::unique_ptr<QStyle> m_style;
    QWidget m_window;
};

// The options of a side-by-side test program: `--seeds N` and `--trace` are
// its own, the rest goes to Qt Test.
struct Options
{
    int seeds = 4;
    bool trace = false;
    std::vector<char*> qtTest; // ends with a null, as argv does
    int qtTestCount() const { return int(qtTest.size()) - 1; }
};
Options parseOptions(int argc, char** argv);

} // namespace input
