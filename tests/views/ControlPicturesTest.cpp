// What a user sees of the symbols both views show for a NUL, a lone CR and
// a lone LF: drawn offscreen, each must be a mark of its own, unlike the
// other two and unlike the box the font draws for a character it lacks, in
// a light and a dark palette, at 1, 1.5 and 2 times the scale.
#include "runtime/Text.h"
#include "runtime/qt/list/ItemListView.h"
#include "runtime/qt/text/TextView.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

using runtime::qt::ItemListView;
using runtime::qt::TextView;

namespace {

QPalette paletteNamed(const QString& name)
{
    QPalette palette;
    const bool dark = name == u"dark"_s;
    palette.setColor(QPalette::Base, dark ? QColor(0x202020) : QColor(0xffffff));
    palette.setColor(QPalette::Text, dark ? QColor(0xe8e8e8) : QColor(0x101010));
    palette.setColor(QPalette::Window, dark ? QColor(0x303030) : QColor(0xefefef));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Text));
    return palette;
}

// The part of a view's viewport that is drawn otherwise than its background,
// at `scale`.
QImage inkOf(QAbstractScrollArea& view, qreal scale)
{
    QWidget& viewport = *view.viewport();
    QImage image((QSizeF(viewport.size()) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(view.palette().color(QPalette::Base));
    viewport.render(&image);
    const QRgb background = view.palette().color(QPalette::Base).rgb();
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink.isEmpty() ? QImage() : image.copy(ink);
}

// The ink of `bytes`' characters (or of `text`, where given) in a view of
// one kind.
QImage inkIn(const QString& kind, const QPalette& palette, qreal scale, const std::string& bytes,
             const QString& text = {})
{
    std::unique_ptr<QAbstractScrollArea> view;
    if (kind == u"text box"_s) {
        auto textView = std::make_unique<TextView>();
        textView->setText(runtime::Text(bytes));
        if (!text.isEmpty())
            textView->replace({}, textView->document().end(), text);
        view = std::move(textView);
    } else {
        auto list = std::make_unique<ItemListView>();
        list->addItem(runtime::Text(bytes));
        view = std::move(list);
    }
    view->setPalette(palette);
    view->resize(300, 120);
    return inkOf(*view, scale);
}

class ControlPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void eachSymbolIsAMarkOfItsOwn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("palette");
        QTest::addColumn<qreal>("scale");
        for (const QString& kind : {u"text box"_s, u"list"_s})
            for (const QString& palette : {u"light"_s, u"dark"_s})
                for (const qreal scale : {1.0, 1.5, 2.0})
                    QTest::addRow("%s, %s, %.1fx", qPrintable(kind), qPrintable(palette), scale)
                        << kind << palette << scale;
    }

    void eachSymbolIsAMarkOfItsOwn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, palette);
        QFETCH(qreal, scale);
        const QPalette colours = paletteNamed(palette);
        const QImage nul = inkIn(kind, colours, scale, std::string(1, '\0'));
        const QImage cr = inkIn(kind, colours, scale, "\r");
        const QImage lf = inkIn(kind, colours, scale, "\n");
        // A character no font here has: the font's box for a missing glyph.
        const QImage missing = inkIn(u"text box"_s, colours, scale, "", QString(QChar(0x0378)));
        const QImage letter = inkIn(kind, colours, scale, "H");
        QVERIFY(!nul.isNull() && !cr.isNull() && !lf.isNull() && !letter.isNull());
        QVERIFY2(nul != cr && nul != lf && cr != lf, "two of the symbols look alike");
        QVERIFY2(nul != missing && cr != missing && lf != missing,
                 "a symbol is drawn as the box of a missing glyph");
        // Legible beside the text: at least as tall as a capital letter; and in
        // the text's colours, its own colour where it is solid and blends of
        // it with the background at its edges.
        const QColor text = colours.color(QPalette::Text);
        const QColor base = colours.color(QPalette::Base);
        const auto between = [](int channel, int a, int b) {
            return channel >= std::min(a, b) && channel <= std::max(a, b);
        };
        for (const QImage& symbol : {nul, cr, lf}) {
            QVERIFY2(symbol.height() >= letter.height() * 9 / 10,
                     qPrintable(u"%1 px tall beside a capital's %2"_s.arg(symbol.height())
                                    .arg(letter.height())));
            bool solid = false;
            for (int y = 0; y < symbol.height(); ++y)
                for (int x = 0; x < symbol.width(); ++x) {
                    const QColor pixel = symbol.pixelColor(x, y);
                    solid = solid || pixel == text;
                    QVERIFY2(between(pixel.red(), text.red(), base.red()) &&
                                 between(pixel.green(), text.green(), base.green()) &&
                                 between(pixel.blue(), text.blue(), base.blue()),
                             qPrintable(pixel.name()));
                }
            QVERIFY2(solid, "no pixel of the symbol is in the text's colour");
        }
    }
};

} // namespace

QTEST_MAIN(ControlPicturesTest)
#include "ControlPicturesTest.moc"
