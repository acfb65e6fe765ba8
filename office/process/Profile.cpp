#include "office/process/Profile.h"

#include "automation/Error.h"
#include "fonts/DerivedFont.h"
#include "fonts/FontTable.h"
#include "office/process/HyphenationPatterns.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include <unistd.h>

namespace office {

using fonts::DerivedStandIn;
using fonts::InstalledFace;

namespace {

// Where the profile holds its hyphenation patterns, from its root.
const QString patternsFolder = QStringLiteral("user/hyphenation");

// Settings that keep a fresh profile from showing wizards, tips or recovery dialogs, from
// writing lock files beside the sources, and from warning about printers. A last version far
// ahead keeps the office from taking the profile for an upgrade, which costs seconds of
// graphics self-tests on every start.
//
// Documents stay sealed: nothing a document links to is fetched. Links are never updated (which
// also spares the question about them that the office asks past any interaction handler), links
// from a document in an untrusted place (every place is) are never followed, and the content
// broker knows only the office's own local schemes: whatever path the office takes to a linked
// picture, style sheet, section or object, an http, https, WebDAV, FTP, CMIS or desktop-VFS URL
// finds no provider to reach it.
//
// No spelling or grammar is checked as one types: nothing is typed, no PDF shows the marks, and
// the background check of each loaded document nearly doubles a short document's PDF export.
// Nor are words collected for completion as one types: the office collects them from each loaded
// document in its idle time, which was a tenth of a PDF run's processor time in the offices.
const char seededRegistry[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="ooSetupInstCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>99.9</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseDocumentSystemFileLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseDocumentOOoLockFile" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Linguistic/SpellChecking"><prop oor:name="IsSpellAuto" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/AutoFunction/Completion"><prop oor:name="Enable" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/AutoFunction/Completion"><prop oor:name="CollectWords" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Linguistic/GrammarChecking"><prop oor:name="IsAutoCheck" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/AutoSave"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/AutoSave"><prop oor:name="UserAutoSaveEnabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/RecoveryInfo"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Print/Warning"><prop oor:name="NotFound" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Print/Warning"><prop oor:name="PaperSize" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Print/Warning"><prop oor:name="PaperOrientation" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Print/Warning"><prop oor:name="Transparency" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.ucb.Configuration/ContentProviders"><node oor:name="Local" oor:op="replace"><node oor:name="SecondaryKeys"><node oor:name="Office" oor:op="replace"><node oor:name="ProviderData">
<node oor:name="Provider1" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.HierarchyContentProvider</value></prop><prop oor:name="URLTemplate"><value>vnd.sun.star.hier</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider2" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.FileContentProvider</value></prop><prop oor:name="URLTemplate"><value>file</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider5" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.help.XMLHelp</value></prop><prop oor:name="URLTemplate"><value>vnd.sun.star.help</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider8" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.PackageContentProvider</value></prop><prop oor:name="URLTemplate"><value>vnd.sun.star.pkg</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider9" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.ExpandContentProvider</value></prop><prop oor:name="URLTemplate"><value>vnd.sun.star.expand</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider10" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.TransientDocumentsContentProvider</value></prop><prop oor:name="URLTemplate"><value>vnd.sun.star.tdoc</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider11" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.PackageContentProvider</value></prop><prop oor:name="URLTemplate"><value>vnd.sun.star.zip</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider14" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.ExtensionContentProvider</value></prop><prop oor:name="URLTemplate"><value>vnd.sun.star.extension</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider16" oor:op="replace"><prop oor:name="ServiceName"><value>com.sun.star.ucb.ImageContentProvider</value></prop><prop oor:name="URLTemplate"><value>vnd.libreoffice.image</value></prop><prop oor:name="Arguments"><value/></prop></node>
<node oor:name="Provider900" oor:op="replace"><prop oor:name="ServiceName"><value/></prop><prop oor:name="URLTemplate"><value>private</value></prop><prop oor:name="Arguments"><value/></prop></node>
</node></node></node></node></item>
)";

const char registryEnd[] = "</oor:items>\n";

// A stand-in derived from an installed font, and the face it is made from.
struct Derivable {
    const DerivedStandIn* standIn;
    InstalledFace source;
    // The variant for list labels (DerivedStandIn::labels) rather than the stand-in itself.
    bool label = false;
    const char* family() const { return label ? standIn->labels : standIn->family; }
};

QList<Derivable> derivableStandIns() {
    QList<Derivable> derivable;
    for (const DerivedStandIn& standIn : fonts::derivedStandIns()) {
        QList<InstalledFace> faces;
        if (standIn.everyFace) {
            faces = fonts::installedFaces(standIn.source, standIn.regularFaceOnly);
        } else {
            const InstalledFace source = fonts::installedFace(standIn.source);
            if (!source.file.isEmpty())
                faces.append({source.file, source.face, QStringLiteral("Regular")});
        }
        for (const InstalledFace& face : faces) {
            derivable.append({&standIn, face});
            if (standIn.labels)
                derivable.append({&standIn, face, true});
        }
    }
    return derivable;
}

// A changed source or derivation makes another font, and so another profile template. The
// version counts changes to how fonts are derived.
QByteArray sourcesKey(const QList<Derivable>& derivable) {
    QByteArray key = "derived 6\n";
    for (const Derivable& d : derivable) {
        const QFileInfo info(d.source.file);
        key += QByteArray(d.family()) + ' ' + d.source.style.toUtf8() + ' ' +
               QByteArray::number(d.standIn->lineHeight) + ' ' +
               QByteArray::number(d.standIn->descent) + ' ' +
               QByteArray::number(d.standIn->hangulAdvance) + ' ' +
               QByteArray::number(d.standIn->spaceAdvance) + ' ' +
               QByteArray::number(d.standIn->standardLigatures) + ' ' +
               QByteArray::number(d.standIn->symbolCodes) + ' ' + QFile::encodeName(d.source.file) +
               ' ' + QByteArray::number(d.source.face) + ' ' + QByteArray::number(info.size()) +
               ' ' + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n';
    }
    return key;
}

// Writes the stand-in into the profile's font folder; false when its source cannot be read.
bool writeDerived(const Derivable& d, const QString& fonts) {
    QFile source(d.source.file);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const uchar* data = source.map(0, source.size());
    if (!data)
        return false;
    const QString family = QString::fromUtf8(d.family());
    const QByteArray font = fonts::derivedFont(QByteArrayView(data, source.size()), d.source.face,
                                               {.family = family,
                                                .style = d.source.style,
                                                .lineHeight = d.standIn->lineHeight,
                                                .descent = d.standIn->descent,
                                                .hangulAdvance = d.standIn->hangulAdvance,
                                                .spaceAdvance = d.standIn->spaceAdvance,
                                                .standardLigatures = d.standIn->standardLigatures,
                                                .symbolCodes = d.standIn->symbolCodes,
                                                .withoutDescent = d.label});
    // Outlines in CFF make an OpenType font of it.
    const bool cff = font.startsWith("OTTO");
    QFile target(fonts + QLatin1Char('/') + QString(family).remove(QLatin1Char(' ')) +
                 QLatin1Char('-') + QString(d.source.style).remove(QLatin1Char(' ')) +
                 (cff ? QStringLiteral(".otf") : QStringLiteral(".ttf")));
    if (!font.isEmpty() && target.open(QIODevice::WriteOnly) && target.write(font) == font.size() &&
        target.flush())
        return true;
    // No half-written font for the office to stumble over.
    target.remove();
    return false;
}

// The office speaks German like the program when its German language pack is installed, whatever
// the system's language; without the pack it picks its language as it always did. The stand-ins
// derived into this profile count as installed, and the hyphenation patterns copied into it
// are the office's for their languages.
QByteArray profileRegistry(const QString& programDir, const QList<Derivable>& derived,
                           const QList<DerivablePatterns>& patterns) {
    const auto available = [&](const char* family) {
        return std::any_of(
                   derived.begin(), derived.end(),
                   [&](const Derivable& d) { return qstrcmp(d.standIn->family, family) == 0; }) ||
               fonts::fontFamilyInstalled(family);
    };
    QByteArray registry = seededRegistry + fonts::fontReplacementRegistry(available) +
                          hyphenationRegistry(patterns, patternsFolder);
    if (QFileInfo::exists(programDir + QStringLiteral("/../share/registry/Langpack-de.xcd"))) {
        registry +=
            R"(<item oor:path="/org.openoffice.Office.Linguistic/General"><prop oor:name="UILocale" oor:op="fuse"><value>de-DE</value></prop></item>
)";
    }
    return registry + registryEnd;
}

// The fonts the office loads from the profile's own font folder, for no one else.
const QString bundledFonts = QStringLiteral(":/kolvent/fonts");

QByteArray bundledFontNames() {
    QByteArray names;
    QDirIterator it(bundledFonts, QDir::Files);
    while (it.hasNext()) {
        it.next();
        names += QFile::encodeName(it.fileName()) + ' ' + QByteArray::number(it.fileInfo().size()) +
                 '\n';
    }
    return names;
}

// The fonts, tens of megabytes that no office ever writes to, are linked where the file system
// lets them be; everything else the office may change is copied.
bool copyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    const QString fonts = from + QStringLiteral("/user/fonts/");
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                return false;
            continue;
        }
        const bool linked =
            source.startsWith(fonts) && ::link(QFile::encodeName(source).constData(),
                                               QFile::encodeName(target).constData()) == 0;
        if (!linked && !QFile::copy(source, target))
            return false;
    }
    return true;
}

// Where a profile the office has set up once is kept for the next sessions: a fresh profile
// makes the office restart itself on its first start. Tied to the installed office, to our
// settings and to the fonts the stand-ins are derived from, so an update of any starts a new one.
QString templateFolderOf(const QString& programDir, const QByteArray& settings,
                         const QList<Derivable>& derivable,
                         const QList<DerivablePatterns>& patterns) {
    QFile version(programDir + QStringLiteral("/versionrc"));
    QByteArray key = QFile::encodeName(programDir) + settings + bundledFontNames() +
                     sourcesKey(derivable) + patternsKey(patterns);
    if (version.open(QIODevice::ReadOnly))
        key += version.readAll();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    return cache + QStringLiteral("/kolvent/office-profile-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

} // namespace

QString prepareProfile(const QString& programDir, const QString& profile) {
    // The settings ask fontconfig which fonts are installed: asked once.
    const QList<Derivable> derivable = derivableStandIns();
    const QList<DerivablePatterns> patterns = derivablePatterns();
    QByteArray settings = profileRegistry(programDir, derivable, patterns);
    const QString templateFolder = templateFolderOf(programDir, settings, derivable, patterns);
    if (!templateFolder.isEmpty() &&
        QFileInfo::exists(templateFolder + QStringLiteral("/user/registrymodifications.xcu")) &&
        copyTree(templateFolder, profile))
        return {};
    QDir(profile).removeRecursively();
    const QString user = profile + QStringLiteral("/user");
    QFile registry(user + QStringLiteral("/registrymodifications.xcu"));
    bool fonts = QDir().mkpath(user + QStringLiteral("/fonts"));
    QDirIterator it(bundledFonts, QDir::Files);
    while (fonts && it.hasNext()) {
        const QString font = it.next();
        fonts = QFile::copy(font, user + QStringLiteral("/fonts/") + it.fileName());
    }
    // A stand-in that cannot be made leaves its originals to the rest of the table, and the
    // profile that lacks it is not kept as the template that promises it.
    QList<Derivable> derived;
    for (const Derivable& d : derivable) {
        if (fonts && writeDerived(d, user + QStringLiteral("/fonts")))
            derived.append(d);
    }
    // Patterns that cannot be copied leave their languages to the installed ones.
    QList<DerivablePatterns> copied;
    for (const DerivablePatterns& p : patterns) {
        if (writeDerivedPatterns(p, profile + u'/' + patternsFolder))
            copied.append(p);
    }
    const bool complete = derived.size() == derivable.size() && copied.size() == patterns.size();
    if (!complete)
        settings = profileRegistry(programDir, derived, copied);
    if (!fonts || !registry.open(QIODevice::WriteOnly) ||
        registry.write(settings) != settings.size()) {
        throw automation::ServerError(
            QStringLiteral("LibreOffice kann nicht gestartet werden: Das Profil in „%1“ kann "
                           "nicht angelegt werden")
                .arg(QFileInfo(profile).path()));
    }
    return complete ? templateFolder : QString();
}

void keepProfileTemplate(const QString& profile, const QString& templateFolder) {
    const QString partial = templateFolder + QStringLiteral(".part-%1").arg(::getpid());
    QDir(partial).removeRecursively();
    if (copyTree(profile, partial)) {
        if (::rename(QFile::encodeName(partial).constData(),
                     QFile::encodeName(templateFolder).constData()) != 0)
            QDir(partial).removeRecursively(); // another session was quicker
    } else {
        QDir(partial).removeRecursively();
    }
}

} // namespace office
