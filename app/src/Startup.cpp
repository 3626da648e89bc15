#include "app/Startup.h"

#include "app/Form1.h"
#include "app/QtTranslations.h"
#include "load/Form1Load.h"
#include "runtime/DrivePath.h"
#include "runtime/NativeFileChannels.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace app {

namespace {

// Loads the window; on failure, the message for the user.
std::optional<QString> loadFailure(Form1& window, runtime::FileChannels& files,
                                   std::string_view path)
{
    try {
        window.load(files, path);
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Cannot load \"%1\": not enough memory")
            .arg(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    }
}

// What to do when the file's folder is missing: the program reads only that
// file, and creates it empty where only the file is missing, but it makes
// no folder. Empty when the folder is there.
QString whatToDo(std::string_view path)
{
    const std::filesystem::path file(runtime::nativePath(path));
    std::error_code error;
    if (!file.has_parent_path() || std::filesystem::is_directory(file.parent_path(), error))
        return {};
    return QStringLiteral("To view the file, make the folder \"%1\" and put %2 in it.")
        .arg(QString::fromStdString(file.parent_path().string()),
             QString::fromStdString(file.filename().string()));
}

// The same artwork as the desktop entry's icon, drawn anew for the small
// sizes: every size the build put into the program's resources.
QIcon windowIcon()
{
    QIcon icon;
    const QDir icons(QStringLiteral(":/icons"));
    for (const QString& name : icons.entryList(QDir::Files))
        icon.addFile(icons.filePath(name));
    return icon;
}

} // namespace

void showFailureBox(const QString& message)
{
    QMessageBox::critical(nullptr, QStringLiteral("Form1"), message);
}

int runForm1(runtime::FileChannels& files, std::string_view path, const FailureReport& report)
{
    Form1 window;
    if (std::optional<QString> failure = loadFailure(window, files, path)) {
        if (const QString hint = whatToDo(path); !hint.isEmpty())
            failure->append(u'\n').append(hint);
        std::fprintf(stderr, "%s\n", failure->toLocal8Bit().constData());
        std::fflush(stderr);
        report(*failure);
        return 1;
    }
    window.show();
    return QApplication::exec();
}

void describeApplication()
{
    // X11's WM_CLASS is made of the name, which the desktop entry's
    // StartupWMClass gives; Wayland's app_id is the entry's own name.
    QApplication::setApplicationName(QStringLiteral("ilustracije"));
    QApplication::setApplicationVersion(QStringLiteral(ILUSTRACIJE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ilustracije.Viewer"));
    QApplication::setWindowIcon(windowIcon());
}

std::optional<std::string> commandLineAnswer(int argc, char** argv)
{
    // The first argument alone answers, as --help and --version do in the
    // programs of a Debian desktop; Qt's own options (-platform, -style) come
    // after the program's name and are no answer.
    if (argc < 2)
        return std::nullopt;
    const std::string_view option = argv[1];
    if (option == "--version")
        return std::string("ilustracije " ILUSTRACIJE_VERSION "\n");
    if (option != "--help" && option != "-h")
        return std::nullopt;
    std::string help = "Usage: ilustracije\n"
                       "\n"
                       "Shows the text file ";
    help.append(load::inputPath)
        .append(":\n"
                "its whole text in a text box, each of its lines (ending at CR LF) as an item\n"
                "of a list beside it, and under the text the highest line number (\"Ukupno\n"
                "reci:\"). The text is read as Windows-1250 and never written; where the file\n"
                "is missing but its folder is there, it is created empty.\n"
                "\n");
#ifndef _WIN32
    help.append("Drive C: is the folder drive_c of the Wine prefix ($WINEPREFIX, or ~/.wine);\n"
                "on this system the file is ")
        .append(runtime::nativePath(load::inputPath))
        .append("\n\n");
#endif
    help.append("The program takes no arguments.\n"
                "  --help     show this text\n"
                "  --version  show the version\n");
    return help;
}

int runProgram(int& argc, char** argv)
{
    if (const std::optional<std::string> answer = commandLineAnswer(argc, argv)) {
        std::fputs(answer->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QApplication application(argc, argv);
    // What Qt did not take as its own options is ignored, as it always was.
    if (const QStringList arguments = QCoreApplication::arguments(); arguments.size() > 1)
        std::fprintf(stderr, "ilustracije takes no arguments; ignored: %s\n",
                     arguments.mid(1).join(u' ').toLocal8Bit().constData());
    describeApplication();
    // Without a catalogue for the user's language, Qt's English texts stay.
    const std::unique_ptr<QTranslator> translator = qtTranslator(QLocale::system());
    if (translator)
        QCoreApplication::installTranslator(translator.get());
    runtime::NativeFileChannels files;
    return runForm1(files, load::inputPath, showFailureBox);
}

} // namespace app
