/*
 * Paints one of our views and the matching Qt widget in the same palette and window state, then
 * checks that both show the same colours. Each data row names a palette and a state; SideBySide
 * puts both widgets in one window, and its enter() brings that window into the state. coloursOf()
 * then grabs a view and boils the picture down to a few colour names, which are compared as lists.
 * Focus can be in one view at a time, so enter() must run again before each view is grabbed.
 */
#include "runtime/qt/list/ItemListView.h"
#include "runtime/qt/text/TextView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QListView>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QStyleFactory>
#include <QTest>

#include <functional>
#include <string>

using namespace Qt::StringLiterals;

using runtime::qt::ItemListView;
using runtime::qt::TextView;

namespace {

// Each group gets colours of its own, so that a view that paints from the
// wrong group shows it.
QPalette paletteOf(const QMap<QPalette::ColorRole, QColor>& active, int inactiveShift,
                   int disabledShift)
{
    // Roles missing from `active` stay unset here, so a widget resolves them from the palette it
    // inherits.
    QPalette palette;
    for (auto [role, colour] : active.asKeyValueRange()) {
        palette.setColor(QPalette::Active, role, colour);
        // Both calls scale the HSV value: a shift of 20 divides it by 1.2, so white's 255 falls to
        // about 213. Black has value 0 and stays black in all three groups, and white cannot get
        // lighter.
        palette.setColor(QPalette::Inactive, role, colour.darker(100 + inactiveShift));
        palette.setColor(QPalette::Disabled, role, colour.lighter(100 + disabledShift));
    }
    return palette;
}

// Any name other than "light" and "dark" gets the high contrast palette. The two numbers closing
// each list are the shifts for the inactive and the disabled group.
QPalette namedPalette(const QString& name)
{
    using R = QPalette::ColorRole;
    if (name == u"light"_s)
        return paletteOf({{R::Window, 0xefefef},
                          {R::Base, 0xffffff},
                          {R::Text, 0x101010},
                          {R::WindowText, 0x101010},
                          {R::Highlight, 0x3070d0},
                          {R::HighlightedText, 0xfff8e0},
                          {R::Button, 0xe0e0e0},
                          {R::ButtonText, 0x101010}},
                         20, 30);
    if (name == u"dark"_s)
        return paletteOf({{R::Window, 0x303030},
                          {R::Base, 0x202020},
                          {R::Text, 0xe8e8e8},
                          {R::WindowText, 0xe8e8e8},
                          {R::Highlight, 0x2a82da},
                          {R::HighlightedText, 0x102030},
                          {R::Button, 0x404040},
                          {R::ButtonText, 0xe8e8e8}},
                         30, 40);
    // High contrast: white on black, black on yellow.
    return paletteOf({{R::Window, 0x000000},
                      {R::Base, 0x000000},
                      {R::Text, 0xffffff},
                      {R::WindowText, 0xffffff},
                      {R::Highlight, 0xffff00},
                      {R::HighlightedText, 0x000000},
                      {R::Button, 0x000000},
                      {R::ButtonText, 0xffffff}},
                     25, 50);
}

// Counts exact pixel values. The map is walked in ascending order and only a higher count replaces
// the best, so a tie goes to the smaller value; an area wholly outside the image gives 0.
QRgb dominant(const QImage& image, QRect area)
{
    QMap<QRgb, int> counts;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto [colour, count] : counts.asKeyValueRange())
        if (count > most)
            std::tie(best, most) = std::tie(colour, count);
    return best;
}

// Sum of the differences per channel, from 0 to 765, with alpha left out. From 0x101010 to
// 0xffffff it is 3 * 239 = 717.
int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// The colour in `area` farthest from `from`: where glyphs are drawn, their
// colour, whole in the middle of a stroke.
QRgb farthest(const QImage& image, QRect area, QRgb from)
{
    area &= image.rect();
    // Starting from `from` itself means an area of one flat colour returns that colour. Smoothed
    // glyph edges are blends lying nearer to the background, so the full text colour beats them.
    QRgb best = from;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (distance(image.pixel(x, y), from) > distance(best, from))
                best = image.pixel(x, y);
    return best;
}

QString name(QRgb colour)
{
    return QColor(colour).name();
}

// The colours a user sees in one view: the background, the text, the
// selection, the selected text, and the frame round the view.
QStringList coloursOf(QWidget& view, QRect plain, QRect selected)
{
    // RGB32 makes each pixel opaque, so equal colours are equal numbers when dominant() counts
    // them. The grab covers the whole widget, frame included.
    const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The areas come in viewport coordinates, while the image starts at the widget's outer corner.
    // The view must be a scroll area: the viewport is found by the object name Qt gives it, and
    // the result is used without a null check.
    const QPoint offset = view.findChild<QWidget*>(u"qt_scrollarea_viewport"_s)->pos();
    plain.translate(offset);
    selected.translate(offset);
    // Forty more pixel rows below the line bring in empty background, so that it outnumbers the
    // glyph pixels. dominant() clips whatever leaves the image.
    const QRgb background = dominant(image, plain.adjusted(0, 0, 0, 40));
    const QRgb selection = dominant(image, selected);
    QStringList frame;
    // One colour for each pixel from the left edge to the viewport, at half height. A frame of
    // another width gives a list of another length, so that fails the comparison too.
    for (int inset = 0; inset < offset.x(); ++inset)
        frame << name(image.pixel(inset, image.height() / 2));
    return {u"background "_s + name(background),
            u"text "_s + name(farthest(image, plain, background)),
            u"selection "_s + name(selection),
            u"selected text "_s + name(farthest(image, selected, selection)),
            u"frame "_s + frame.join(u' ')};
}

// In `unfocused` the window stays active and the button has the focus; in `inactiveWindow` the
// second window is active instead.
enum class State { focused, unfocused, inactiveWindow, disabled };

// Our view and Qt's side by side in one window, with a button to take the
// focus and a second window to take the activation.
class SideBySide
{
public:
    // Both views must come from `new`: adding them to the layout makes them children of m_window,
    // which deletes them.
    SideBySide(QWidget* ours, QWidget* qts, const QPalette& palette)
    {
        m_window.setStyle(m_style.get());
        auto* layout = new QHBoxLayout(&m_window);
        for (QWidget* widget : {ours, qts, static_cast<QWidget*>(&m_button)}) {
            // A style set on a widget does not pass to its children, so each widget gets it
            // directly.
            widget->setStyle(m_style.get());
            widget->setPalette(palette);
            layout->addWidget(widget);
        }
        ours->setFixedSize(200, 120);
        qts->setFixedSize(200, 120);
        m_window.setPalette(palette);
        m_window.show();
        m_window.activateWindow();
    }

    bool ready() { return QTest::qWaitForWindowActive(&m_window); }

    // The colours of each view in `state`; a focused view has the focus itself.
    bool enter(State state, QWidget* focused)
    {
        // Enabling and disabling reach the children too. It is set on each call, so a state does
        // not leak into the next one.
        m_window.setEnabled(state != State::disabled);
        // Returns before the focus is touched: the focus widget of m_window stays as it was, only
        // without an active window round it.
        if (state == State::inactiveWindow) {
            m_other.show();
            m_other.activateWindow();
            return QTest::qWaitForWindowActive(&m_other);
        }
        m_window.activateWindow();
        if (!QTest::qWaitForWindowActive(&m_window))
            return false;
        (state == State::focused ? focused : &m_button)->setFocus();
        return true;
    }

private:
    // Members are destroyed in reverse order, and this one must outlive the widgets because
    // setStyle() takes no ownership. The button, declared last, goes first and leaves its parent
    // before m_window deletes its remaining children.
    std::unique_ptr<QStyle> m_style{QStyleFactory::create(u"Fusion"_s)};
    QWidget m_window;
    QWidget m_other;
    QPushButton m_button{u"Other"_s};
};

// The lengths are 11, 7 and 3. With one character for each break, the third line starts at 12 + 8
// = 20, the position the text test asks Qt for.
const QString sampleLines[] = {u"abc def ghi"_s, u"jkl mno"_s, u"pqr"_s};

} // namespace

Q_DECLARE_METATYPE(State)

class PaletteTest : public QObject
{
    Q_OBJECT

private:
    // Three palettes by four states give 12 rows. It is no slot, so Qt Test does not run it as a
    // test.
    void addRows()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<State>("state");
        for (const QString& palette : {u"light"_s, u"dark"_s, u"high contrast"_s})
            for (const auto& [name, state] : {std::pair{"focused", State::focused},
                                              {"unfocused", State::unfocused},
                                              {"inactive window", State::inactiveWindow},
                                              {"disabled", State::disabled}})
                QTest::addRow("%s, %s", qPrintable(palette), name) << palette << state;
    }

private slots:
    void textBoxPaintsAsQtsDoes_data() { addRows(); }

    void textBoxPaintsAsQtsDoes()
    {
        QFETCH(QString, palette);
        QFETCH(State, state);
        auto* ours = new TextView;
        auto* qts = new QPlainTextEdit;
        SideBySide shown(ours, qts, namedPalette(palette));
        QVERIFY(shown.ready());
        const QStringList lines(std::begin(sampleLines), std::end(sampleLines));
        ours->setText(runtime::Text(lines.join(u"\r\n"_s).toStdString()));
        qts->setPlainText(lines.join(u'\n'));
        // "abc def" selected, from the caret at its end back to the start.
        ours->setSelection({{0, 7}, {0, 0}});
        QTextCursor cursor = qts->textCursor();
        cursor.setPosition(7);
        // The anchor stays at 7 and only the position moves to 0. textCursor() returned a copy, so
        // the selection shows only after setTextCursor().
        cursor.setPosition(0, QTextCursor::KeepAnchor);
        qts->setTextCursor(cursor);

        // Only left edges, tops and heights are read, so a difference in width between a caret
        // rectangle and a character rectangle does not matter.
        const auto regions = [](QRect first, QRect selectionEnd, QRect third) {
            // The plain text is the third line; the selection the first line's start.
            return std::pair{
                QRect(third.left(), third.top(), 60, third.height()),
                QRect(first.left() + 2, first.top(), selectionEnd.left() - 4, first.height())};
        };
        QVERIFY(shown.enter(state, ours));
        const auto [ourPlain, ourSelected] = regions(
            ours->characterRect({0, 0}), ours->characterRect({0, 7}), ours->characterRect({2, 0}));
        const QStringList ourColours = coloursOf(*ours, ourPlain, ourSelected);
        QVERIFY(shown.enter(state, qts));
        // Another copy, moved about only to measure: it is not set back, so the selection on show
        // stays.
        QTextCursor at = qts->textCursor();
        const auto rectAt = [&](int position) {
            at.setPosition(position);
            return qts->cursorRect(at);
        };
        const auto [qtPlain, qtSelected] = regions(rectAt(0), rectAt(7), rectAt(20));
        QCOMPARE(ourColours, coloursOf(*qts, qtPlain, qtSelected));
    }

    void listBoxPaintsAsQtsDoes_data() { addRows(); }

    void listBoxPaintsAsQtsDoes()
    {
        QFETCH(QString, palette);
        QFETCH(State, state);
        auto* ours = new ItemListView;
        auto* qts = new QListView;
        // Declared before `shown`, so the window and the list view in it are destroyed before the
        // model.
        QStringListModel model(QStringList(std::begin(sampleLines), std::end(sampleLines)));
        qts->setModel(&model);
        for (const QString& line : sampleLines)
            ours->addItem(runtime::Text(line.toStdString()));
        SideBySide shown(ours, qts, namedPalette(palette));
        QVERIFY(shown.ready());
        ours->setCurrentRow(1);
        qts->setCurrentIndex(model.index(1));

        // The selected row loses its top and bottom pixel rows, so whatever is drawn on those
        // edges is not sampled.
        const auto regions = [](QRect plain, QRect selected) {
            return std::pair{plain, selected.adjusted(0, 1, 0, -1)};
        };
        QVERIFY(shown.enter(state, ours));
        const auto [ourPlain, ourSelected] = regions(ours->rowRect(2), ours->rowRect(1));
        const QStringList ourColours = coloursOf(*ours, ourPlain, ourSelected);
        QVERIFY(shown.enter(state, qts));
        const auto [qtPlain, qtSelected] =
            regions(qts->visualRect(model.index(2)), qts->visualRect(model.index(1)));
        QCOMPARE(ourColours, coloursOf(*qts, qtPlain, qtSelected));
    }
};

QTEST_MAIN(PaletteTest)
#include "PaletteTest.moc"
