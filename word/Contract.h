#pragma once

#include <QString>

// The word processor's automation contract, spelled once: the ProgID a client creates, the
// members it calls by name and the save format it asks for. The windows call through it
// (word/Word.h) and the office's server answers to it (office/writer/), the one header of
// this layer that the server includes.
namespace word {

inline const QString ProgId = QStringLiteral("word.application");

// The PDF member of the word processor's save-format enumeration.
constexpr qint32 wdFormatPDF = 17;

namespace member {
inline const QString Visible = QStringLiteral("Visible");
inline const QString Documents = QStringLiteral("Documents");
inline const QString Open = QStringLiteral("Open");
inline const QString ActiveDocument = QStringLiteral("ActiveDocument");
inline const QString PrintOut = QStringLiteral("PrintOut");
inline const QString PrintPreview = QStringLiteral("PrintPreview");
inline const QString ClosePrintPreview = QStringLiteral("ClosePrintPreview");
inline const QString SaveAs = QStringLiteral("SaveAs");
inline const QString Close = QStringLiteral("Close");
inline const QString Quit = QStringLiteral("Quit");
inline const QString Lookahead = QStringLiteral("Lookahead");
inline const QString Prepare = QStringLiteral("Prepare");
} // namespace member

} // namespace word
