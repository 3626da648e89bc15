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

int runProgram(int& argc, char** argv)
{
    QApplication application(argc, argv);
    describeApplication();
    // Without a catalogue for the user's language, Qt's English texts stay.
    const std::unique_ptr<QTranslator> translator = qtTranslator(QLocale::system());
    if (translator)
        QCoreApplication::installTranslator(translator.get());
    runtime::NativeFileChannels files;
    return runForm1(files, load::inputPath, showFailureBox);
}

} // namespace app
