#include "framework/Application.h"

#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>

namespace framework {

Application::Application(int& argc, char** argv)
    : m_app(std::make_unique<QApplication>(argc, argv)) {
    installGermanTranslations(*m_app);
    // No application display name on purpose: Qt would append it to every window caption.
    m_title = titleFromExecutable(argc > 0 ? QString::fromLocal8Bit(argv[0])
                                           : QCoreApplication::applicationFilePath());
}

Application::~Application() = default;

int Application::run() {
    return QApplication::exec();
}

void Application::processMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString Application::titleFromExecutable(const QString& path) {
    const QString name = QFileInfo(path).fileName().section(u'.', 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

void Application::installGermanTranslations(QCoreApplication& app) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_de"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    // The windows are laid out for this face; Linux has none, so map it to metric-compatible ones.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans")});
}

} // namespace framework
