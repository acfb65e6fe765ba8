/*
 * Plays the word processor behind the automation interface. The factory put into the registry
 * hands out the app object, which in turn hands out docs and docN objects, and all of them write
 * to the one ScriptedWord. Each member call is logged, recorded, shown to onCall and only then
 * failed or answered. The objects hold a reference to the ScriptedWord and the factory its
 * pointer, so it must outlive both.
 */
#include "ScriptedWord.h"

#include "automation/Error.h"
#include "word/Word.h"

using automation::Arguments;
using automation::Variant;

class ScriptedWord::Object final : public automation::Dispatch {
public:
    Object(ScriptedWord& word, QString name, QStringList members)
        : m_word(word)
        , m_name(std::move(name))
        , m_members(std::move(members)) {}

    int memberId(const QString& name) override {
        // Looked up afresh on each query, so a test may set offersLookahead after the window has
        // been built.
        if (name.compare(word::member::Lookahead, Qt::CaseInsensitive) == 0 &&
            !m_word.offersLookahead)
            return -1;
        // The position in the list serves as the id, and invokeMember indexes with it unchecked.
        for (int i = 0; i < m_members.size(); ++i)
            if (m_members[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    Variant invokeMember(int id, unsigned kind, Arguments& args) override {
        Call call{m_name, m_members[id], kind, args};
        // The entry is made before the arguments are resolved, so the log still shows ByRef while
        // calls holds the plain values.
        m_word.log << entry(call);
        for (Variant& a : call.args)
            a = Variant(a.deref());
        m_word.calls << call;
        if (m_word.onCall)
            m_word.onCall(call);
        // The newest entry has index size - 1; the default -1 would need an empty log. A failing
        // Open leaves before the counter below is raised.
        if (m_word.failAt == m_word.log.size() - 1)
            throw automation::ServerError(m_word.failText, 0x800a1066);

        const QString& member = m_members[id];
        if (member == word::member::Documents)
            return Variant::fromDispatch(std::make_shared<Object>(m_word, QStringLiteral("docs"),
                                                                  QStringList{word::member::Open}));
        if (member == word::member::Open)
            ++m_word.m_openedDocs;
        // Named after the number of documents opened so far: after two Opens this is doc2, whether
        // or not doc1 was closed.
        if (member == word::member::ActiveDocument)
            return Variant::fromDispatch(std::make_shared<Object>(
                m_word, QStringLiteral("doc%1").arg(m_word.m_openedDocs),
                QStringList{word::member::PrintOut, word::member::PrintPreview,
                            word::member::ClosePrintPreview, word::member::SaveAs,
                            word::member::Close}));
        return Variant();
    }

private:
    ScriptedWord& m_word;
    QString m_name;
    QStringList m_members;
};

ScriptedWord::ScriptedWord() = default;

void ScriptedWord::registerIn(automation::Registry& registry) {
    registry.add(word::ProgId, [this]() -> automation::DispatchPtr {
        ++created;
        if (failCreation)
            throw automation::ServerError(QStringLiteral("Server nicht gefunden"));
        m_app = std::make_shared<Object>(*this, QStringLiteral("app"),
                                         QStringList{word::member::Visible, word::member::Documents,
                                                     word::member::ActiveDocument,
                                                     word::member::Quit, word::member::Lookahead});
        return m_app;
    });
}

int ScriptedWord::count(const QString& member) const {
    int n = 0;
    for (const Call& c : calls)
        n += c.member == member;
    return n;
}

QString ScriptedWord::entry(const Call& call) {
    QString kind;
    // A call can carry several kinds at once: Method with PropertyGet gives "mg", as in
    // "app.Documents mg".
    if (call.kind & automation::InvokeKind::Method)
        kind += u'm';
    if (call.kind & automation::InvokeKind::PropertyGet)
        kind += u'g';
    if (call.kind & automation::InvokeKind::PropertyPut)
        kind += u'p';
    QString text = call.object + u'.' + call.member + u' ' + kind;
    for (const Variant& a : call.args)
        text += u' ' + a.debugText();
    return text;
}
