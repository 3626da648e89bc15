#include "app/Startup.h"

#include "app/Form1.h"
#include "app/QtTranslations.h"
#include "load/Form1Load.h"
#include "runtime/NativeFileChannels.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>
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

} // namespace

void showFailureBox(const QString& message)
{
    QMessageBox::critical(nullptr, QStringLiteral("Form1"), message);
}

int runForm1(runtime::FileChannels& files, std::string_view path, const FailureReport& report)
{
    Form1 window;
    if (const std::optional<QString> failure = loadFailure(window, files, path)) {
        std::fprintf(stderr, "%s\n", failure->toLocal8Bit().constData());
        std::fflush(stderr);
        report(*failure);
        return 1;
    }
    window.show();
    return QApplication::exec();
}

int runProgram(int& argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ilustracije"));
    QApplication::setApplicationVersion(QStringLiteral(ILUSTRACIJE_VERSION));
    // Without a catalogue for the user's language, Qt's English texts stay.
    const std::unique_ptr<QTranslator> translator = qtTranslator(QLocale::system());
    if (translator)
        QCoreApplication::installTranslator(translator.get());
    runtime::NativeFileChannels files;
    return runForm1(files, load::inputPath, showFailureBox);
}

} // namespace app
