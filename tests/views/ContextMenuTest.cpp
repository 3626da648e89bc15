#include "runtime/qt/text/TextView.h"

#include <QApplication>
#include <QClipboard>
#include <QLibraryInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTranslator>

#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// What a user sees of a menu: each action's text, whether it can be chosen,
// and its shortcut; a separator as "--".
QStringList shownActions(QMenu& menu)
{
    QStringList shown;
    for (const QAction* action : menu.actions())
        shown << (action->isSeparator()
                      ? u"--"_s
                      : u"%1 [%2] %3"_s.arg(action->text(),
                                            action->isEnabled() ? u"on"_s : u"off"_s,
                                            action->shortcut().toString()));
    return shown;
}

// The states a menu is shown in, reached with the same input on both views.
enum class State { empty, noSelection, selection, afterTyping, afterUndo, withClipboard };

// Selects `from`..`to` in a QPlainTextEdit, as the keys would.
void select(QPlainTextEdit& edit, int from, int to)
{
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

} // namespace

Q_DECLARE_METATYPE(State)

class ContextMenuTest : public QObject
{
    Q_OBJECT

private slots:
    // Both menus in the same language and the same state read alike: the
    // same texts, the same actions on and off, the same shortcuts.
    void menuReadsAsQtsInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("shortcutsHidden");
        for (const QString& language : {u"en"_s, u"de"_s, u"hr"_s}) {
            const auto row = [&](const char* name, State state) {
                QTest::addRow("%s, %s", qPrintable(language), name) << language << state << false;
            };
            row("empty", State::empty);
            row("no selection", State::noSelection);
            row("a selection", State::selection);
            row("after typing", State::afterTyping);
            row("after an undo", State::afterUndo);
            row("text to paste", State::withClipboard);
        }
        QTest::newRow("de, shortcuts hidden in menus") << u"de"_s << State::selection << true;
    }

    void menuReadsAsQtsInTheUsersLanguage()
    {
        QFETCH(QString, language);
        QFETCH(State, state);
        QFETCH(bool, shortcutsHidden);
        QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, shortcutsHidden);
        QTranslator translator;
        if (language != u"en"_s) {
            QVERIFY2(translator.load(QLocale(language), u"qtbase"_s, u"_"_s,
                                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
                     "Qt's catalogue for the language is not installed");
            QCoreApplication::installTranslator(&translator);
        }

        runtime::qt::TextView ours;
        QPlainTextEdit qts;
        QGuiApplication::clipboard()->setText(state == State::withClipboard ? u"x"_s : QString());
        if (state != State::empty) {
            ours.setText(runtime::Text(std::string("abc def")));
            qts.setPlainText(u"abc def"_s);
        }
        if (state == State::selection) {
            ours.setSelection({{0, 1}, {0, 5}});
            select(qts, 1, 5);
        }
        if (state == State::afterTyping || state == State::afterUndo) {
            QTest::keyClicks(&ours, u"x"_s);
            QTest::keyClicks(&qts, u"x"_s);
        }
        if (state == State::afterUndo) {
            QTest::keySequence(&ours, QKeySequence::Undo);
            QTest::keySequence(&qts, QKeySequence::Undo);
        }

        const std::unique_ptr<QMenu> ourMenu(ours.createStandardContextMenu());
        const std::unique_ptr<QMenu> qtMenu(qts.createStandardContextMenu());
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, false);
        QCOMPARE(shownActions(*ourMenu), shownActions(*qtMenu));
        if (language == u"de"_s)
            QVERIFY(shownActions(*ourMenu).front().startsWith(u"&Rückgängig"_s));
    }

    // A menu kept longer than its box does nothing once the box is gone,
    // and one whose box keeps it goes with the box.
    void aMenuOutlivingItsBoxDoesNothing()
    {
        auto box = std::make_unique<runtime::qt::TextView>();
        box->setText(runtime::Text(std::string("abc")));
        const std::unique_ptr<QMenu> kept(box->createStandardContextMenu());
        QPointer<QMenu> owned = box->createStandardContextMenu(box.get());
        box.reset();
        QVERIFY(owned.isNull());
        for (QAction* action : kept->actions())
            action->trigger();
    }
};

QTEST_MAIN(ContextMenuTest)
#include "ContextMenuTest.moc"
