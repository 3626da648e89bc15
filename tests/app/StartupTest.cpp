/*
 * Runs the program's start-up inside the test process against a scratch home folder and checks
 * what the window, the reports, standard error and the disk hold afterwards. start() does not
 * return while the window is open, so whatever looks at the window is set up first: a filter on
 * the application notes the controls at the first show and queues the close that ends the run.
 * Failure boxes block in the same way and are read and accepted from a timer queued beforehand.
 * The place of the file is handed over through HOME and WINEPREFIX, which belong to the whole
 * process and are therefore set again before each test.
 */
#include "app/Startup.h"
#include "app/QtTranslations.h"
#include "load/Form1Load.h"
#include "runtime/NativeFileChannels.h"
#include "testsupport/Accessible.h"
#include "testsupport/ScratchFolder.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// What the window held when it was first shown.
struct FirstSight
{
    QString text;
    QStringList items;
    QString count;
};

// Watches for Form1's first Show, notes what its controls hold at that moment
// and closes the window again.
class FirstShowWatcher final : public QObject
{
public:
    // A filter on the application object sees events of objects that do not exist yet, so the
    // watcher can and must be made before start() creates the window.
    FirstShowWatcher() { qApp->installEventFilter(this); }
    ~FirstShowWatcher() override { qApp->removeEventFilter(this); }

    // Empty until the first show; a test that expects no window checks that it stayed so.
    std::optional<FirstSight> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(watched);
        // Other top-level widgets may be shown too, hence the name; `!seen` keeps the first sight
        // if the window is shown again.
        if (event->type() == QEvent::Show && window && window->isWindow() &&
            window->objectName() == u"Form1"_s && !seen) {
            // The filter runs before the window handles the event itself, so this is what was
            // filled in before the show. The values are copied because the window has been closed
            // by the time a test compares them.
            seen = FirstSight{accessible::text(window->findChild<QWidget*>(u"Text1"_s)),
                              accessible::items(window->findChild<QWidget*>(u"List1"_s)),
                              accessible::text(window->findChild<QWidget*>(u"Label1"_s))};
            // Closing here would cut into the show still under way, so it waits for the next turn
            // of the event loop. With the window as context, the call is dropped if the window is
            // destroyed first.
            QTimer::singleShot(0, window, &QWidget::close);
        }
        // The event goes on to its receiver: watching does not change how the window is shown.
        return false;
    }
};

#ifdef _WIN32
// Windows' C runtime spells the descriptor calls with an underscore; these wrappers give
// CapturedStandardError the same four names on both platforms.
int duplicate(int fd)
{
    return _dup(fd);
}
int redirect(int from, int to)
{
    return _dup2(from, to);
}
int closeDescriptor(int fd)
{
    return _close(fd);
}
int descriptorOf(std::FILE* file)
{
    return _fileno(file);
}
#else
int duplicate(int fd)
{
    return ::dup(fd);
}
// Afterwards `to` refers to the same open file as `from`, and what `to` referred to before is
// closed.
int redirect(int from, int to)
{
    return ::dup2(from, to);
}
int closeDescriptor(int fd)
{
    return ::close(fd);
}
int descriptorOf(std::FILE* file)
{
    return ::fileno(file);
}
#endif

// Standard error, caught into a file for as long as the object lives.
class CapturedStandardError
{
public:
    // Swaps descriptor 2 itself rather than the stream, so output written past stdio is caught as
    // well.
    explicit CapturedStandardError(const fs::path& file)
        : m_file(file)
    {
        // Text still buffered was written before the capture and must go to the old target.
        std::fflush(stderr);
        // The duplicate keeps the original target open while descriptor 2 points elsewhere, so
        // that restore() can put it back.
        m_saved = duplicate(2);
        std::FILE* sink = std::fopen(file.string().c_str(), "wb");
        redirect(descriptorOf(sink), 2);
        // Descriptor 2 now holds the file open by itself, so the stream that opened it is no
        // longer needed.
        std::fclose(sink);
    }
    ~CapturedStandardError() { restore(); }

    // Ends the capture before reading, so the file holds everything written so far; later output
    // goes to the real standard error again.
    std::string text()
    {
        restore();
        return testsupport::readWholeFile(m_file);
    }

private:
    // Runs from both text() and the destructor; the -1 left in m_saved makes the second run do
    // nothing.
    void restore()
    {
        if (m_saved < 0)
            return;
        // Must come before the switch back, or caught text still in the buffer would land in the
        // real standard error.
        std::fflush(stderr);
        redirect(m_saved, 2);
        closeDescriptor(m_saved);
        m_saved = -1;
    }

    fs::path m_file;
    int m_saved = -1;
};

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each one and
// each data row; a slot ending in _data supplies the rows for the slot it is named after.
class StartupTest : public QObject
{
    Q_OBJECT

private:
    std::optional<testsupport::ScratchFolder> m_home;
    fs::path m_file;
    // Collected through the callback in start(), in the order they were reported.
    QStringList m_reports;

    // Returns the exit code: 0 after a window was shown and closed, 1 when the file could not be
    // opened.
    int start()
    {
        runtime::NativeFileChannels files;
        return app::runForm1(files, load::inputPath,
                             [this](const QString& message) { m_reports << message; });
    }

private slots:
    // Only names the file and creates neither it nor its folders, so a test chooses between a
    // file, an empty folder and no folder at all.
    void init()
    {
        m_home.emplace();
        m_file = m_home->path() / ".wine" / "drive_c" / "proba" / "ilustracije.txt";
        m_reports.clear();
        qputenv("HOME", QByteArray::fromStdString(m_home->path().string()));
        // A value from the user's environment or from an earlier data row would lead the search
        // away from HOME.
        qunsetenv("WINEPREFIX");
    }

    void cleanup() { m_home.reset(); }

    void firstSightShowsTheWholeFile()
    {
        // The bytes are Windows-1250, where \x9A is š and \xD0 is Đ. The NUL, the lone CR and the
        // lone LF in the third line must not end it, as CR LF does. The s suffix keeps the
        // characters after the NUL, where a plain literal would be cut off.
        const std::string bytes =
            "Ilustracije \x9Aume: \x8A\x9A\x8E\x9E\xC8\xE8\xC6\xE6\xD0\xF0\r\n"
            "<b>nije podebljano</b>\r\n"
            "NUL\0 CR\r LF\n\r\n"s;
        m_home->write(m_file.lexically_relative(m_home->path()), bytes);

        FirstShowWatcher watcher;
        QCOMPARE(start(), 0);

        QVERIFY(watcher.seen);
        QCOMPARE(watcher.seen->text, u"Ilustracije šume: ŠšŽžČčĆćĐđ\n<b>nije podebljano</b>\n"
                                     u"NUL\u2400 CR\u240D LF\u240A\n"_s);
        // Three CR LF make four items, the last being the empty text after the final line end.
        QCOMPARE(watcher.seen->items,
                 QStringList({u"Ilustracije šume: ŠšŽžČčĆćĐđ"_s, u"<b>nije podebljano</b>"_s,
                              u"NUL\u2400 CR\u240D LF\u240A"_s, u""_s}));
        // One less than the number of items: four give 3 here, and the empty list of a newly
        // created file gives -1.
        QCOMPARE(watcher.seen->count, u"Ukupno reci:3"_s);
        QVERIFY(m_reports.isEmpty());
        QCOMPARE(testsupport::readWholeFile(m_file), bytes);
    }

    void findsTheFileInTheWinePrefix_data()
    {
        QTest::addColumn<QString>("home"); // inside the scratch folder
        QTest::addColumn<QByteArray>(
            "prefix");                     // WINEPREFIX, inside the scratch folder; null: unset
        QTest::addColumn<QString>("file"); // where the file is, inside the scratch folder
        QTest::newRow("non-ASCII home") << u"Đorđe Šimić"_s << QByteArray()
                                        << u"Đorđe Šimić/.wine/drive_c/proba/ilustracije.txt"_s;
        QTest::newRow("non-ASCII WINEPREFIX") << u"home"_s << QByteArray("prefiks čćž")
                                              << u"prefiks čćž/drive_c/proba/ilustracije.txt"_s;
        // QByteArray("") is empty but not null, so the variable is set to nothing, and the file is
        // still expected under HOME.
        QTest::newRow("empty WINEPREFIX")
            << u"home"_s << QByteArray("") << u"home/.wine/drive_c/proba/ilustracije.txt"_s;
    }

    void findsTheFileInTheWinePrefix()
    {
        QFETCH(QString, home);
        QFETCH(QByteArray, prefix);
        QFETCH(QString, file);
        const fs::path root = m_home->path();
        // The literal is split because e is a hexadecimal digit: written together, the escape
        // would read on as \xF0e. \xF0 is đ in Windows-1250.
        m_home->write(fs::path(file.toStdU16String()), "na\xF0"
                                                       "eno\r\n");
        // In the WINEPREFIX row the file lies outside the home folder, which therefore has to be
        // made separately.
        fs::create_directories(root / fs::path(home.toStdU16String()));
        qputenv("HOME",
                QByteArray::fromStdString((root / fs::path(home.toStdU16String())).string()));
        // Null unsets the variable, while empty is passed on as it is; joined to the root, it
        // would name the scratch folder instead.
        if (prefix.isNull())
            qunsetenv("WINEPREFIX");
        else
            qputenv("WINEPREFIX", prefix.isEmpty() ? prefix
                                                   : QByteArray::fromStdString(
                                                         (root / prefix.toStdString()).string()));

        FirstShowWatcher watcher;
        QCOMPARE(start(), 0);
        QVERIFY(watcher.seen);
        QCOMPARE(watcher.seen->items, QStringList({u"nađeno"_s, u""_s}));
    }

    void missingFileIsCreatedEmpty()
    {
        // The folder without the file: opening then creates the file, whereas without the folder
        // it fails.
        fs::create_directories(m_file.parent_path());

        FirstShowWatcher watcher;
        QCOMPARE(start(), 0);

        QVERIFY(watcher.seen);
        QCOMPARE(watcher.seen->text, QString());
        QCOMPARE(watcher.seen->items, QStringList());
        QCOMPARE(watcher.seen->count, u"Ukupno reci:-1"_s);
        QVERIFY(fs::is_regular_file(m_file));
        QCOMPARE(fs::file_size(m_file), 0u);
    }

    void failureBoxIsTitledForm1AndHoldsTheMessage()
    {
        QString title;
        QString text;
        // showFailureBox blocks until the box is closed, so the reader is queued first and runs in
        // the box's own event loop. It copies title and text before accept() lets the call return.
        QTimer::singleShot(0, [&] {
            QVERIFY(QTest::qWaitFor([&] { return QApplication::activeModalWidget(); }));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
        app::showFailureBox(u"Cannot open \"c:\\x\" (/x): No such file or directory"_s);
        QCOMPARE(title, u"Form1"_s);
        QCOMPARE(text, u"Cannot open \"c:\\x\" (/x): No such file or directory"_s);
    }

    // Qt's catalogue for the user's language translates what Qt shows: the
    // failure box's button, the text box's menu. Serbian has none: English stays.
    void qtTranslationsFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("undo");
        QTest::newRow("Croatian") << u"hr_HR"_s << true << u"U redu"_s << u"&Poništi"_s;
        QTest::newRow("German") << u"de_DE"_s << true << u"OK"_s << u"&Rückgängig"_s;
        QTest::newRow("Austrian German") << u"de_AT"_s << true << u"OK"_s << u"&Rückgängig"_s;
        QTest::newRow("Serbian") << u"sr_RS"_s << false << u"OK"_s << u"&Undo"_s;
    }

    void qtTranslationsFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(bool, found);
        QFETCH(QString, button);
        QFETCH(QString, undo);
        // Null when Qt has no catalogue for the locale. Destroying the translator at the end of
        // the slot also removes it from the application, so the next row starts in English.
        const std::unique_ptr<QTranslator> translator = app::qtTranslator(QLocale(locale));
        QCOMPARE(translator != nullptr, found);
        if (translator)
            QCoreApplication::installTranslator(translator.get());

        QString shownButton;
        QTimer::singleShot(0, [&] {
            QVERIFY(QTest::qWaitFor([&] { return QApplication::activeModalWidget(); }));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box && box->button(QMessageBox::Ok));
            shownButton = box->button(QMessageBox::Ok)->text();
            box->accept();
        });
        app::showFailureBox(u"Cannot open"_s);
        // The button's text may carry a mnemonic mark, which the expected texts leave out.
        QCOMPARE(shownButton.remove(u'&'), button);
        // Without a translator, translate() gives back the source text, which is what the Serbian
        // row expects.
        QCOMPARE(QCoreApplication::translate("QWidgetTextControl", "&Undo"), undo);
    }

    void missingFolderIsReportedAndEndsTheProgram()
    {
        FirstShowWatcher watcher;
        CapturedStandardError standardError(m_home->path() / "stderr.txt");
        QCOMPARE(start(), 1);

        // What failed, and what to do about it.
        const QString expected = u"Cannot open \"c:\\proba\\ilustracije.txt\" ("_s +
                                 QString::fromStdString(m_file.string()) +
                                 u"): No such file or directory\n"_s +
                                 u"To view the file, make the folder \""_s +
                                 QString::fromStdString(m_file.parent_path().string()) +
                                 u"\" and put ilustracije.txt in it."_s;
        QCOMPARE(m_reports, QStringList{expected});
        QCOMPARE(QString::fromStdString(standardError.text()), expected + u"\n"_s);
        QVERIFY(!watcher.seen);
        // The failed start must not have made the missing folders itself.
        QVERIFY(!fs::exists(m_home->path() / ".wine"));
    }

    // A desktop finds the running window's launcher by the entry's
    // StartupWMClass (X11's WM_CLASS is the application's name) or by the
    // entry's own name (Wayland's app_id), and shows the window's icon.
    void windowBelongsToItsDesktopEntry()
    {
        // Called directly because no window is opened here; it sets the name, desktop file and
        // icon compared below.
        app::describeApplication();
        QFile entry(QStringLiteral(ILUSTRACIJE_DESKTOP_ENTRY));
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(entry.readAll());
        // The line breaks on both sides make the whole line match, so a longer value that merely
        // begins with the name does not pass.
        QVERIFY(
            text.contains(u"\nStartupWMClass="_s + QCoreApplication::applicationName() + u'\n'));
        QCOMPARE(QGuiApplication::desktopFileName() + u".desktop"_s, QFileInfo(entry).fileName());
        const QIcon icon = QApplication::windowIcon();
        for (const int size : {16, 24, 32, 48, 256})
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                     qPrintable(QString::number(size)));
    }

    // Where the folder is there, the message says only what failed.
    void failureInTheFolderGivesNoAdvice()
    {
        // Makes a folder at the file's own path: opening it fails although its parent folder
        // exists.
        fs::create_directories(m_file);
        CapturedStandardError standardError(m_home->path() / "stderr.txt");
        QCOMPARE(start(), 1);
        QCOMPARE(m_reports.size(), 1);
        QVERIFY2(m_reports.front().startsWith(u"Cannot open \"c:\\proba\\ilustracije.txt\""_s),
                 qPrintable(m_reports.front()));
        // The advice comes on a second line, so a message without a line break carries none.
        QVERIFY2(!m_reports.front().contains(u'\n'), qPrintable(m_reports.front()));
        QCOMPARE(QString::fromStdString(standardError.text()), m_reports.front() + u"\n"_s);
    }

    // --help and --version answer without a window; anything else, Qt's own
    // options among them, is no answer and leaves the window to open.
    void commandLineAnswers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("answerHolds"); // empty: no answer
        QTest::newRow("none") << QStringList() << QStringList();
        QTest::newRow("--version") << QStringList{u"--version"_s}
                                   << QStringList{u"ilustracije " ILUSTRACIJE_VERSION "\n"_s};
        QTest::newRow("--help") << QStringList{u"--help"_s}
                                << QStringList{u"Usage: ilustracije\n"_s,
                                               u"c:\\proba\\ilustracije.txt"_s,
                                               u"takes no arguments"_s};
        QTest::newRow("-h") << QStringList{u"-h"_s} << QStringList{u"Usage: ilustracije\n"_s};
        QTest::newRow("Qt's option")
            << QStringList{u"-platform"_s, u"offscreen"_s} << QStringList();
        QTest::newRow("another") << QStringList{u"file.txt"_s} << QStringList();
        // --help counts only as the first argument.
        QTest::newRow("--help second") << QStringList{u"x"_s, u"--help"_s} << QStringList();
    }

    void commandLineAnswers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, answerHolds);
        std::vector<std::string> words{"ilustracije"};
        for (const QString& argument : arguments)
            words.push_back(argument.toStdString());
        // The pointers lead into the strings of `words`, which must be complete by now: adding
        // another could move them.
        std::vector<char*> argv;
        argv.reserve(words.size() + 1);
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const std::optional<std::string> answer =
            app::commandLineAnswer(static_cast<int>(words.size()), argv.data());
        QCOMPARE(answer.has_value(), !answerHolds.isEmpty());
        for (const QString& part : answerHolds)
            QVERIFY2(QString::fromStdString(*answer).contains(part), qPrintable(part));
    }

    // The help says where the file is on this system, found as Wine finds it.
    void helpSaysWhereTheFileIs()
    {
        // The names differ from the usual path only in case; the help must give them as they are
        // spelled on disk.
        m_home->write(".wine/drive_c/PROBA/Ilustracije.TXT", "x");
        char name[] = "ilustracije";
        char help[] = "--help";
        char* argv[] = {name, help, nullptr};
        const std::optional<std::string> answer = app::commandLineAnswer(2, argv);
        QVERIFY(answer);
        const std::string file = (m_home->path() / ".wine/drive_c/PROBA/Ilustracije.TXT").string();
        // The line break after the path makes sure that nothing follows it.
        QVERIFY2(answer->find("on this system the file is " + file + "\n") != std::string::npos,
                 answer->c_str());
    }
};

// Creates the QApplication before the test object, as the widgets and the watcher's filter need
// it.
QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
