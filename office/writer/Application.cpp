#include "office/writer/Application.h"

#include "automation/Error.h"
#include "office/writer/Arguments.h"
#include "office/writer/Failure.h"
#include "office/writer/WriterSession.h"
#include "word/Contract.h"

namespace office {

using automation::Arguments;
using automation::DispatchPtr;
using automation::InvokeKind;
using automation::ServerError;
using automation::Variant;

namespace {

class Documents : public automation::Dispatch {
public:
    explicit Documents(std::weak_ptr<WriterSession> session)
        : m_session(std::move(session)) {}

    int memberId(const QString& name) override {
        return name.compare(word::member::Open, Qt::CaseInsensitive) == 0 ? 1 : -1;
    }

    Variant invokeMember(int id, unsigned kind, Arguments& args) override {
        if (id != 1 || !(kind & InvokeKind::Method))
            throwUnknownName();
        if (args.isEmpty())
            throw ServerError(QStringLiteral("Falsche Anzahl an Argumenten"), badParamCount);
        const QString path = stringArgument(args, 0);
        auto session = m_session.lock();
        if (!session) {
            throw ServerError(QStringLiteral("Das Dokument %1 kann nicht geöffnet werden: "
                                             "LibreOffice wurde bereits beendet")
                                  .arg(quoted(path)));
        }
        return Variant::fromDispatch(session->open(path));
    }

private:
    std::weak_ptr<WriterSession> m_session;
};

class Application : public automation::Dispatch {
public:
    enum Member { Visible = 1, DocumentsMember, ActiveDocument, Quit, Lookahead, Prepare };

    explicit Application(const Options& options)
        : m_session(std::make_shared<WriterSession>(options))
        , m_documents(std::make_shared<Documents>(m_session)) {}

    int memberId(const QString& name) override {
        return memberIdIn(name, {{word::member::Visible, Visible},
                                 {word::member::Documents, DocumentsMember},
                                 {word::member::ActiveDocument, ActiveDocument},
                                 {word::member::Quit, Quit},
                                 {word::member::Lookahead, Lookahead},
                                 {word::member::Prepare, Prepare}});
    }

    Variant invokeMember(int id, unsigned kind, Arguments& args) override {
        switch (id) {
        case Visible:
            if (kind & InvokeKind::PropertyPut) {
                requireArguments(args, 1);
                m_session->setVisible(boolArgument(args, 0));
                return {};
            }
            return Variant::fromBool(m_session->visible());
        case DocumentsMember:
            // Starts a fresh office in the background when the last one died.
            m_session->office(QStringLiteral("Die Dokumentliste ist nicht verfügbar"));
            return Variant::fromDispatch(m_documents);
        case ActiveDocument:
            return Variant::fromDispatch(m_session->activeDocument());
        case Quit:
            m_session->quit();
            return {};
        case Lookahead: {
            // Not the word processor's own: the run's list, so that its next documents load
            // while it works on the current one.
            if (!(kind & InvokeKind::Method))
                throwUnknownName();
            QStringList paths;
            for (int i = 0; i < args.size(); ++i)
                paths.append(stringArgument(args, i));
            m_session->lookahead(paths);
            return {};
        }
        case Prepare:
            // Not the word processor's own either: a run over several documents may begin soon.
            if (!(kind & InvokeKind::Method))
                throwUnknownName();
            m_session->prepare();
            return {};
        default:
            throwUnknownName();
        }
    }

private:
    std::shared_ptr<WriterSession> m_session;
    DispatchPtr m_documents;
};

} // namespace

DispatchPtr createApplication(const Options& options) {
    return std::make_shared<Application>(options);
}

void registerServer(automation::Registry& registry, const Options& options) {
    registry.add(word::ProgId, [options] { return createApplication(options); });
}

} // namespace office
