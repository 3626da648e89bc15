// Generates input files, starts the real window offscreen on each in a fresh
// process, and prints the time from the program's start to the first paint of
// the filled window, `wc -l` on the same file for scale, the peak memory, and
// how long the window takes to answer a few things a user does: going to the
// end, paging, selecting, typing over everything and undoing it in the text
// box; going to the end, paging and selecting in the list; and resizing the
// window.
//
//   window_benchmark [--scale F] [--keep DIR] [--huge] [--runs N] [--drop-caches]
//
// --scale multiplies every file's size (1 gives the 100 MiB files); --huge
// adds a file of lines just under 2 GiB (it needs that much disk, and as
// much again in memory). Each load is timed N times (5 unless told), and
// the medians count. With --drop-caches, run as root, it also times the
// lines with the file read from the disk, against `wc -l` on it read from
// the disk: that empties the whole machine's page cache before each such
// run, which every other program then reads back from the disk, so it is
// done only when asked. Last come the goals the load is held to, and
// whether each is met. The programs it starts see the caller's locale.
#include "app/Startup.h"
#include "load/Form1Load.h"
#include "runtime/NativeFileChannels.h"
#include "runtime/qt/text/TextView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t mebibyte = 1 << 20;

struct InputFile
{
    std::string name;
    std::size_t size;
    // Fills the file: lines, one paragraph, one long word...
    std::string (*make)(std::size_t size);
};

std::string crLfLines(std::size_t size)
{
    std::string bytes;
    bytes.reserve(size + 64);
    for (unsigned n = 0; bytes.size() < size; ++n)
        bytes += "Ilustracija " + std::to_string(n) +
                 ": \x9Aume i reke, \xE8itanka za tre\xE6i razred\r\n";
    bytes.resize(size);
    return bytes;
}

std::string oneParagraph(std::size_t size)
{
    std::string bytes;
    bytes.reserve(size + 16);
    while (bytes.size() < size)
        bytes += "re\xE8 ";
    bytes.resize(size);
    return bytes;
}

std::string oneWord(std::size_t size)
{
    return std::string(size, 'x');
}

std::string longLines(std::size_t size)
{
    std::string line(std::max<std::size_t>(size / 4, 3) - 2, 'a');
    for (std::size_t i = 0; i < line.size(); i += 9)
        line[i] = ' ';
    std::string bytes;
    while (bytes.size() < size)
        bytes += line + "\r\n";
    bytes.resize(size);
    return bytes;
}

// --- the child: one window on one file ------------------------------------

// What the process holds in memory now, in MiB.
double residentMib()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) / 1024.0; // in kB
    return 0;
}

// Milliseconds that `action` and the repaint it causes take.
template <typename Action> double timed(QWidget* widget, Action action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    QCoreApplication::processEvents();
    widget->repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Text on the clipboard as another program offers it: bytes in UTF-8 that
// become a string each time they are asked for, as Qt's X11 clipboard makes
// what it received. The transfer between the programs is left out, so the
// hand-over timed here is the least a paste of it can take.
class ForeignText final : public QMimeData
{
public:
    explicit ForeignText(QByteArray utf8)
        : m_utf8(std::move(utf8))
    {
    }
    QStringList formats() const override { return {u"text/plain"_s}; }
    bool hasFormat(const QString& mimeType) const override
    {
        return mimeType.startsWith(u"text/plain"_s);
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override
    {
        return hasFormat(mimeType) ? QVariant(QString::fromUtf8(m_utf8)) : QVariant();
    }

private:
    QByteArray m_utf8;
};

// Notes the first paint of both views, then plays a user's part and closes the window.
class Stopwatch final : public QObject
{
public:
    // "load" closes the window after its first paint, "all" plays a
    // user's part first, and "foreign" pastes `foreignSize` characters from
    // another program and works in them.
    Stopwatch(Clock::time_point start, std::string part, std::size_t foreignSize)
        : m_start(start)
        , m_part(std::move(part))
        , m_foreignSize(foreignSize)
    {
        qApp->installEventFilter(this);
    }

    std::map<std::string, double> results;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_painted)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* view = widget ? widget->parentWidget() : nullptr;
        if (!view || (view->objectName() != u"Text1"_s && view->objectName() != u"List1"_s))
            return false;
        m_seen.insert(view->objectName());
        if (m_seen.size() == 2) {
            m_painted = true;
            // After this paint has been handled.
            QTimer::singleShot(0, this,
                               [this, window = view->window()] { afterFirstPaint(window); });
        }
        return false;
    }

private:
    void afterFirstPaint(QWidget* window)
    {
        results["first_paint_ms"] =
            std::chrono::duration<double, std::milli>(Clock::now() - m_start).count();
        auto* text1 = window->findChild<QWidget*>(u"Text1"_s);
        if (m_part == "foreign")
            foreignPastes(text1);
        if (m_part != "all") {
            window->close();
            return;
        }
        auto* list1 = window->findChild<QWidget*>(u"List1"_s);
        note("text_end_ms",
             timed(text1, [&] { QTest::keyClick(text1, Qt::Key_End, Qt::ControlModifier); }));
        note("text_page_ms", timed(text1, [&] { QTest::keyClick(text1, Qt::Key_PageUp); }));
        note("text_home_ms",
             timed(text1, [&] { QTest::keyClick(text1, Qt::Key_Home, Qt::ControlModifier); }));
        note("text_type_ms", timed(text1, [&] { QTest::keyClick(text1, Qt::Key_A); }));
        // A letter typed at the end, and taken back.
        QTest::keyClick(text1, Qt::Key_End, Qt::ControlModifier);
        note("text_type_ms", timed(text1, [&] { QTest::keyClick(text1, Qt::Key_A); }));
        note("text_undo_ms",
             timed(text1, [&] { QTest::keyClick(text1, Qt::Key_Z, Qt::ControlModifier); }));
        note("text_select_ms", timed(text1, [&] {
                 QTest::keyClick(text1, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
             }));
        note("text_select_ms",
             timed(text1, [&] { QTest::keyClick(text1, Qt::Key_A, Qt::ControlModifier); }));
        note("text_copy_all_ms",
             timed(text1, [&] { QTest::keyClick(text1, Qt::Key_C, Qt::ControlModifier); }));
        accessibilityLoops(text1);
        note("text_replace_all_ms", timed(text1, [&] { QTest::keyClick(text1, Qt::Key_B); }));
        note("text_undo_ms",
             timed(text1, [&] { QTest::keyClick(text1, Qt::Key_Z, Qt::ControlModifier); }));
        note("list_end_ms", timed(list1, [&] { QTest::keyClick(list1, Qt::Key_End); }));
        note("list_select_ms", timed(list1, [&] { QTest::keyClick(list1, Qt::Key_Down); }));
        note("list_page_ms", timed(list1, [&] { QTest::keyClick(list1, Qt::Key_PageUp); }));
        // No item starts with "q": the search goes through every row.
        note("list_search_ms", timed(list1, [&] { QTest::keyClick(list1, Qt::Key_Q); }));
        note("resize_ms", timed(window, [&] { window->resize(900, 800); }));
        note("resize_ms", timed(window, [&] { window->resize(615, 601); }));
        wordsAndPastes(text1);
        window->close();
    }

    // Keeps the slowest time of `what`.
    void note(const char* what, double ms) { results[what] = std::max(results[what], ms); }

    // The milliseconds a key takes, with the repaint it causes.
    static double keyTimed(QWidget* widget, Qt::Key key,
                           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return timed(widget, [&] { QTest::keyClick(widget, key, modifiers); });
    }

    // The milliseconds a double click near the view's top left takes, and a
    // third click after it.
    static std::pair<double, double> doubleAndTripleClick(QWidget* text1)
    {
        QWidget* viewport = qobject_cast<runtime::qt::TextView*>(text1)->viewport();
        const QPoint at(20, 8);
        const auto click = [&](QEvent::Type type) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        const double doubleClick = timed(text1, [&] {
            click(QEvent::MouseButtonPress);
            click(QEvent::MouseButtonRelease);
            click(QEvent::MouseButtonDblClick);
            click(QEvent::MouseButtonRelease);
        });
        const double tripleClick = timed(text1, [&] {
            click(QEvent::MouseButtonPress);
            click(QEvent::MouseButtonRelease);
        });
        return {doubleClick, tripleClick};
    }

    // What reads a word whole, and a paste of everything: moves and deletes
    // by words and double and triple clicks from the text's start and end
    // (over all of a text that is one word), Ctrl+A, Ctrl+C, Ctrl+End and
    // Ctrl+V (with the memory it keeps for each character it adds), and the
    // same paste refused where it would pass the box's limit.
    void wordsAndPastes(QWidget* text1)
    {
        auto* view = qobject_cast<runtime::qt::TextView*>(text1);
        const auto key = [text1](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            return keyTimed(text1, k, modifiers);
        };
        key(Qt::Key_Home, Qt::ControlModifier);
        note("word_move_ms", key(Qt::Key_Right, Qt::ControlModifier));
        key(Qt::Key_Home, Qt::ControlModifier);
        note("word_move_ms", key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier));
        key(Qt::Key_End, Qt::ControlModifier);
        note("word_move_ms", key(Qt::Key_Left, Qt::ControlModifier));
        key(Qt::Key_End, Qt::ControlModifier);
        note("word_delete_ms", key(Qt::Key_Backspace, Qt::ControlModifier));
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Home, Qt::ControlModifier);
        const auto [doubleClick, tripleClick] = doubleAndTripleClick(text1);
        note("double_click_ms", doubleClick);
        note("triple_click_ms", tripleClick);

        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_C, Qt::ControlModifier);
        key(Qt::Key_End, Qt::ControlModifier);
        const double residentBefore = residentMib();
        const qint64 charactersBefore = view->document().characterCount();
        note("paste_all_ms", key(Qt::Key_V, Qt::ControlModifier));
        const qint64 added = view->document().characterCount() - charactersBefore;
        // Over a few characters the figure says nothing.
        results["paste_bytes_per_character"] =
            added >= 1 << 16 ? (residentMib() - residentBefore) * double(mebibyte) / double(added)
                             : 0;
        key(Qt::Key_Z, Qt::ControlModifier);
        view->setCharacterLimit(charactersBefore + added - 1);
        note("refused_paste_ms", key(Qt::Key_V, Qt::ControlModifier));
        view->setCharacterLimit(runtime::qt::TextDocument::characterLimit);
    }

    // Qt's AT-SPI bridge answers a range's extents by asking for the
    // rectangle of each of its offsets; this is its loop, over the whole text
    // and from the last character to one below the largest offset (Qt's own
    // loop never ends for the largest: its int counter cannot pass it).
    void accessibilityLoops(QWidget* text1)
    {
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(text1)->textInterface();
        const auto extents = [this, text](int from, int to) {
            QElapsedTimer timer;
            timer.start();
            QRect rect = text->characterRect(from);
            for (qint64 offset = qint64(from) + 1; offset <= to; ++offset)
                rect = rect | text->characterRect(int(offset));
            // Its size goes out, so that the compiler keeps the loop.
            results["extents_width"] = rect.width();
            return static_cast<double>(timer.nsecsElapsed()) / 1e6;
        };
        const int count = text->characterCount();
        results["extents_all_ms"] = extents(0, count);
        results["extents_past_end_ms"] = extents(std::max(0, count - 1), INT_MAX - 1);
    }

    // A word of `m_foreignSize` characters from another program, pasted at
    // the end; the moves and clicks over it that wordsAndPastes() times over
    // the file's own word; and 20 pastes of the box's own copy of all of it.
    void foreignPastes(QWidget* text1)
    {
        const auto key = [text1](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            return keyTimed(text1, k, modifiers);
        };
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setMimeData(new ForeignText(QByteArray(qsizetype(m_foreignSize), 'x')));
        QElapsedTimer handOver;
        handOver.start();
        const qsizetype offered = clipboard->text().size();
        results["foreign_hand_over_ms"] = double(handOver.nsecsElapsed()) / 1e6;
        results["foreign_characters"] = double(offered);

        key(Qt::Key_End, Qt::ControlModifier);
        const double residentBefore = residentMib();
        note("foreign_paste_ms", key(Qt::Key_V, Qt::ControlModifier));
        results["foreign_paste_mib"] = residentMib() - residentBefore;
        // The moves wordsAndPastes() times, from the pasted word's ends.
        note("foreign_word_move_ms", key(Qt::Key_Left, Qt::ControlModifier));
        note("foreign_word_move_ms", key(Qt::Key_Right, Qt::ControlModifier));
        key(Qt::Key_Left, Qt::ControlModifier);
        note("foreign_word_move_ms", key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier));
        key(Qt::Key_End, Qt::ControlModifier);
        // The view shows the pasted word's end: a click at its top lands in it.
        const auto [doubleClick, tripleClick] = doubleAndTripleClick(text1);
        note("foreign_double_click_ms", doubleClick);
        note("foreign_triple_click_ms", tripleClick);

        // Each paste leaves the caret at the end, where the next one goes.
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_C, Qt::ControlModifier);
        key(Qt::Key_End, Qt::ControlModifier);
        const double ownBefore = residentMib();
        double busy = 0;
        for (int paste = 0; paste < 20; ++paste)
            busy += key(Qt::Key_V, Qt::ControlModifier);
        results["own_pastes_busy_ms"] = busy;
        results["own_pastes_mib"] = residentMib() - ownBefore;
    }

    Clock::time_point m_start;
    std::string m_part;
    std::size_t m_foreignSize;
    std::set<QString> m_seen;
    bool m_painted = false;
};

// The process's peak resident memory. Not getrusage's: Linux keeps its peak
// across exec, so a child would report the parent's memory at the fork when
// that was larger; the kernel's VmHWM starts afresh with the new program.
double peakResidentMib()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024.0; // in kB
    return 0;
}

int runChild(int argc, char** argv)
{
    const Clock::time_point start = Clock::now();
    QApplication application(argc, argv);
    Stopwatch stopwatch(start, argc > 2 ? argv[2] : "all",
                        argc > 3 ? std::stoull(argv[3]) : std::size_t{0});
    runtime::NativeFileChannels files;
    const int status = app::runForm1(files, load::inputPath, [](const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    stopwatch.results["peak_rss_mib"] = peakResidentMib();
    for (const auto& [name, value] : stopwatch.results)
        std::printf("%s %.3f\n", name.c_str(), value);
    return status;
}

// --- the parent ------------------------------------------------------------

// `environment` with the caller's locale settings added, so that the programs
// the benchmark starts speak and sort as the caller's do.
std::vector<std::string> withLocale(std::vector<std::string> environment)
{
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view setting = *entry;
        if (setting.starts_with("LANG=") || setting.starts_with("LANGUAGE=") ||
            setting.starts_with("LC_"))
            environment.emplace_back(setting);
    }
    return environment;
}

// Runs `argv` with `environment` and its output to `output`; the milliseconds it took.
double run(std::vector<std::string> argv, std::vector<std::string> environment,
           const fs::path& output)
{
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    std::vector<char*> env;
    env.reserve(environment.size() + 1);
    for (std::string& entry : environment)
        env.push_back(entry.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) {
        std::perror(args[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed with status %d\n", args[0], status);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::map<std::string, double> readResults(const fs::path& output)
{
    std::map<std::string, double> results;
    std::ifstream in(output);
    std::string name;
    double value = 0;
    while (in >> name >> value)
        results[name] = value;
    return results;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Empties the system's page cache, so that the next read of a file comes
// from the disk; false when this process may not (it must be root).
bool dropPageCache()
{
    sync();
    std::ofstream control("/proc/sys/vm/drop_caches");
    control << "3\n";
    control.flush();
    return static_cast<bool>(control);
}

// One file's load: the medians of several runs, each a `wc -l` and a window
// that closes once it has painted.
struct Load
{
    double paint = 0;
    double wc = 0;
    double rss = 0;
    double bestPaint = 0; // the fastest run
};

class Bench
{
public:
    Bench(const char* self, const fs::path& folder)
        : m_self(self)
        , m_folder(folder)
        , m_output(folder / "child-output.txt")
    {
        fs::create_directories(folder / "run");
        fs::permissions(folder / "run", fs::perms::owner_all);
    }

    // The window on the file under `home`, playing `part` (see Stopwatch).
    std::map<std::string, double> window(const fs::path& home, const char* part,
                                         std::size_t foreignSize = 0)
    {
        run({m_self, "--child", part, std::to_string(foreignSize)},
            withLocale({"HOME=" + home.string(), "QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin",
                        "XDG_RUNTIME_DIR=" + (m_folder / "run").string()}),
            m_output);
        return readResults(m_output);
    }

    double wc(const fs::path& file)
    {
        return run({"wc", "-l", file.string()}, withLocale({"PATH=/usr/bin:/bin"}), m_output);
    }

    Load load(const fs::path& home, const fs::path& file, int runs)
    {
        // Warms the cache, and whatever else a first run pays for.
        wc(file);
        window(home, "load");
        std::vector<double> paints, wcs, rsss;
        for (int i = 0; i < runs; ++i) {
            wcs.push_back(wc(file));
            const auto results = window(home, "load");
            paints.push_back(results.at("first_paint_ms"));
            rsss.push_back(results.at("peak_rss_mib"));
        }
        return {median(paints), median(wcs), median(rsss),
                *std::min_element(paints.begin(), paints.end())};
    }

    // The same with the file's bytes read from the disk: the page cache is
    // emptied before each run, and the program's own files read back in
    // (by `wc --version`, and by a window on the empty file), so that only
    // the file itself is cold. Nothing when the cache cannot be emptied.
    std::optional<Load> coldLoad(const fs::path& home, const fs::path& emptyHome,
                                 const fs::path& file, int runs)
    {
        std::vector<double> paints, wcs;
        for (int i = 0; i < runs; ++i) {
            if (!dropPageCache())
                return std::nullopt;
            run({"wc", "--version"}, withLocale({"PATH=/usr/bin:/bin"}), m_output);
            wcs.push_back(wc(file));
            dropPageCache();
            window(emptyHome, "load");
            paints.push_back(window(home, "load").at("first_paint_ms"));
        }
        return Load{median(paints), median(wcs), 0,
                    *std::min_element(paints.begin(), paints.end())};
    }

private:
    const char* m_self;
    fs::path m_folder;
    fs::path m_output;
};

struct Options
{
    double scale = 1.0;
    fs::path folder;
    bool huge = false;
    int runs = 5;
    bool dropCaches = false;
};

// What the load is held to: its time over `wc -l`'s on the same file, and
// the peak memory beyond an empty file's over the file's size.
struct Goal
{
    const char* what;
    const char* file;
    bool cold;
    double time;
    double memory; // 0: none
};

// What a user does once the window is up keeps it busy at most this long.
constexpr double actionGoalMs = 50;

constexpr Goal goals[] = {
    {"CR LF lines", "CR LF lines", false, 2.5, 1.25},
    {"no CR LF (one paragraph)", "one paragraph", false, 2.0, 1.1},
    {"2 GiB lines", "2 GiB lines", false, 3.0, 1.3},
    {"CR LF lines, cold cache", "CR LF lines", true, 1.2, 0},
};

int runParent(const char* self, const Options& options)
{
    const auto sized = [&options](double mebibytes) {
        return static_cast<std::size_t>(mebibytes * options.scale * mebibyte);
    };
    std::vector<InputFile> inputs = {
        {"empty", 0, oneWord},
        {"CR LF lines", sized(100), crLfLines},
        {"one paragraph", sized(100), oneParagraph},
        {"one word", sized(1), oneWord},
        {"prose line", sized(1), oneParagraph},
        {"lines of MiB", sized(16), longLines},
        {"long word", sized(100), oneWord},
    };
    if (options.huge) // just under the 2 GiB the program reads
        inputs.push_back({"2 GiB lines", sized(2047), crLfLines});

    Bench bench(self, options.folder);
    std::printf("Medians of %d runs; \"best\" is the fastest run's time over the fastest empty "
                "one's, over wc -l's median.\n\n",
                options.runs);
    std::printf("%-14s %9s %11s %11s %9s %7s %7s %10s %7s %13s\n", "file", "MiB", "paint ms",
                "- empty ms", "wc -l ms", "ratio", "best", "extra MiB", "x file", "slowest ms");
    Load empty;
    // The slowest thing a user does once the window is up, on any file (the
    // screen reader's extents aside), for its goal.
    struct
    {
        std::string what;
        double time = 0;
    } slowestAction;
    // Each file's time ratio and memory, for the goals.
    std::map<std::string, std::pair<double, double>> measured;
    // What a user does with all of a big text, and what Qt's screen reader
    // bridge does with it, in a table of their own.
    struct Detail
    {
        std::string name;
        double copyAll, typeAhead, extentsAll, extentsPastEnd;
        double wordMove, wordDelete, doubleClick, tripleClick, pasteAll, pasteBytes, refusedPaste;
    };
    std::vector<Detail> details;
    const auto homeOf = [&options](const std::string& name) { return options.folder / name; };
    const auto fileOf = [&homeOf](const std::string& name) {
        return homeOf(name) / ".wine/drive_c/proba/ilustracije.txt";
    };
    for (const InputFile& input : inputs) {
        const fs::path file = fileOf(input.name);
        fs::create_directories(file.parent_path());
        if (!fs::exists(file) || fs::file_size(file) != input.size) {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            const std::string bytes = input.make(input.size);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        const Load load = bench.load(homeOf(input.name), file, options.runs);
        if (input.size == 0)
            empty = load;
        const auto results = bench.window(homeOf(input.name), "all");
        double slowest = 0;
        for (const auto& [name, value] : results) {
            if (!name.ends_with("_ms") || name == "first_paint_ms" || name.starts_with("extents_"))
                continue;
            slowest = std::max(slowest, value);
            if (value > slowestAction.time)
                slowestAction = {input.name + ", " + name.substr(0, name.size() - 3), value};
        }
        details.push_back({input.name, results.at("text_copy_all_ms"), results.at("list_search_ms"),
                           results.at("extents_all_ms"), results.at("extents_past_end_ms"),
                           results.at("word_move_ms"), results.at("word_delete_ms"),
                           results.at("double_click_ms"), results.at("triple_click_ms"),
                           results.at("paste_all_ms"), results.at("paste_bytes_per_character"),
                           results.at("refused_paste_ms")});
        const double mib = static_cast<double>(input.size) / mebibyte;
        const double ratio = (load.paint - empty.paint) / load.wc;
        const double perFile = mib > 0 ? (load.rss - empty.rss) / mib : 0.0;
        measured[input.name] = {ratio, perFile};
        std::printf("%-14s %9.1f %11.0f %11.0f %9.1f %7.1f %7.1f %10.1f %7.2f %13.1f\n",
                    input.name.c_str(), mib, load.paint, load.paint - empty.paint, load.wc, ratio,
                    (load.bestPaint - empty.bestPaint) / load.wc, load.rss - empty.rss, perFile,
                    slowest);
        std::fflush(stdout);
    }

    std::printf("\n%-14s %13s %15s %18s %21s\n", "file", "copy all ms", "type-ahead ms",
                "extents all ms", "extents past end ms");
    for (const Detail& detail : details)
        std::printf("%-14s %13.1f %15.1f %18.0f %21.0f\n", detail.name.c_str(), detail.copyAll,
                    detail.typeAhead, detail.extentsAll, detail.extentsPastEnd);

    std::printf("\n%-14s %13s %15s %15s %15s %13s %17s %16s\n", "file", "word move ms",
                "word delete ms", "double click ms", "triple click ms", "paste all ms",
                "paste bytes/char", "refused paste ms");
    for (const Detail& detail : details)
        std::printf("%-14s %13.1f %15.1f %15.1f %15.1f %13.1f %17.2f %16.1f\n", detail.name.c_str(),
                    detail.wordMove, detail.wordDelete, detail.doubleClick, detail.tripleClick,
                    detail.pasteAll, detail.pasteBytes, detail.refusedPaste);

    // A word as long as the long word's file, pasted from another program at
    // the end of the prose line, and worked in as the file's own word is.
    const auto ownWord = std::find_if(details.begin(), details.end(), [](const Detail& detail) {
        return detail.name == "long word";
    });
    const auto pasted = bench.window(homeOf("prose line"), "foreign", sized(100));
    std::printf("\nA word of %.0f characters pasted from another program at the end of the prose "
                "line:\n",
                pasted.at("foreign_characters"));
    std::printf("%-24s %10s %14s %14s\n", "", "pasted ms", "file's own ms", "goal");
    const auto against = [&](const char* what, const std::string& key, double own, double times) {
        std::printf("%-24s %10.1f %14.1f %8.1fx %s\n", what, pasted.at(key), own, times,
                    pasted.at(key) <= std::max(own, 1.0) * times ? "met" : "NOT MET");
    };
    against("word move", "foreign_word_move_ms", ownWord->wordMove, 2);
    against("double click", "foreign_double_click_ms", ownWord->doubleClick, 2);
    against("triple click", "foreign_triple_click_ms", ownWord->tripleClick, 2);
    std::printf("%-24s %10.1f %14s %8s %s\n", "paste", pasted.at("foreign_paste_ms"), "", "", "");
    std::printf("%-24s %10.1f %14s %8s\n", "hand-over alone", pasted.at("foreign_hand_over_ms"), "",
                "");
    const double overHandOver =
        pasted.at("foreign_paste_ms") / std::max(pasted.at("foreign_hand_over_ms"), 1.0);
    std::printf("%-24s %10.2f %14s %7.1fx %s\n", "paste over hand-over", overHandOver, "", 1.5,
                overHandOver <= 1.5 ? "met" : "NOT MET");
    std::printf("%-24s %10.1f MiB\n", "paste's memory", pasted.at("foreign_paste_mib"));
    std::printf("%-24s %10.1f %14s %6.0f ms %s\n", "20 own pastes, busy",
                pasted.at("own_pastes_busy_ms"), "", 100.0,
                pasted.at("own_pastes_busy_ms") <= 100 ? "met" : "NOT MET");
    std::printf("%-24s %10.1f MiB\n", "20 own pastes' memory", pasted.at("own_pastes_mib"));

    std::optional<Load> cold;
    if (options.dropCaches)
        cold = bench.coldLoad(homeOf("CR LF lines"), homeOf("empty"), fileOf("CR LF lines"),
                              options.runs);
    if (cold) {
        std::printf("\nCold cache, CR LF lines: paint %.0f ms, minus empty %.0f ms, wc -l %.1f ms; "
                    "best %.0f ms, ratio %.2f\n",
                    cold->paint, cold->paint - empty.paint, cold->wc,
                    cold->bestPaint - empty.bestPaint,
                    (cold->bestPaint - empty.bestPaint) / cold->wc);
        measured["CR LF lines, cold"] = {(cold->paint - empty.paint) / cold->wc, 0};
    }

    std::printf("\n%-26s %11s %6s %5s %13s %6s %5s\n", "goal", "time ratio", "goal", "met",
                "memory x file", "goal", "met");
    const auto met = [](double value, double goal) { return value <= goal ? "yes" : "NO"; };
    for (const Goal& goal : goals) {
        const auto found = measured.find(std::string(goal.file) + (goal.cold ? ", cold" : ""));
        if (found == measured.end()) {
            std::printf("%-26s %s\n", goal.what,
                        goal.cold ? "not measured: --drop-caches, as root, empties the page cache"
                                  : "not measured: --huge adds the file");
            continue;
        }
        const auto [ratio, memory] = found->second;
        std::printf("%-26s %11.2f %6.2f %5s", goal.what, ratio, goal.time, met(ratio, goal.time));
        if (goal.memory > 0)
            std::printf(" %13.2f %6.2f %5s", memory, goal.memory, met(memory, goal.memory));
        std::printf("\n");
    }
    std::printf("%-26s %11.1f %6.0f %5s   ms, %s\n", "slowest action, any file", slowestAction.time,
                actionGoalMs, met(slowestAction.time, actionGoalMs), slowestAction.what.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--child")
        return runChild(argc, argv);
    Options options;
    const auto usage = [&](std::FILE* to) {
        std::fprintf(to,
                     "usage: %s [--scale F] [--keep DIR] [--huge] [--runs N] [--drop-caches]\n"
                     "Times the window's start on generated files, and what a user does there.\n"
                     "  --scale F   every file F times as large (1: the 100 MiB files)\n"
                     "  --keep DIR  make the files in DIR and keep them for the next run\n"
                     "  --huge      add a file of lines just under 2 GiB\n"
                     "  --runs N    time each load N times (5), the medians count\n"
                     "  --drop-caches  also time a load from the disk: as root, empties the\n"
                     "              whole machine's page cache (/proc/sys/vm/drop_caches)\n"
                     "              before each such run\n",
                     argv[0]);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            usage(stdout);
            return 0;
        }
        if (option == "--huge") {
            options.huge = true;
        } else if (option == "--scale" && i + 1 < argc) {
            options.scale = std::stod(argv[++i]);
        } else if (option == "--keep" && i + 1 < argc) {
            options.folder = argv[++i];
        } else if (option == "--drop-caches") {
            options.dropCaches = true;
        } else if (option == "--runs" && i + 1 < argc) {
            options.runs = std::max(1, std::stoi(argv[++i]));
        } else {
            usage(stderr);
            return 2;
        }
    }
    const bool temporary = options.folder.empty();
    if (temporary)
        options.folder =
            fs::temp_directory_path() / ("window-benchmark-" + std::to_string(getpid()));
    fs::create_directories(options.folder);
    options.folder = fs::absolute(options.folder);
    const int status = runParent(argv[0], options);
    if (temporary)
        fs::remove_all(options.folder);
    return status;
}
