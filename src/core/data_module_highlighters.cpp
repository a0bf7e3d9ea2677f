// The data module's two syntax highlightings, SynPas (Pascal, the scripts)
// and SynSQL (SQL), in the one colour scheme every editor of the system uses:
// comments gray, identifiers black, keywords navy (not bold), numbers purple,
// strings green, symbols gray. Editors take them with setHighlighting.
#include "core/data_module.h"

namespace {

TCodeHighlighting scheme(TCodeLanguage language)
{
    TCodeHighlighting h;
    h.Language = language;
    h.SetColour(TCodeRole::Comment, QColor(Qt::gray));
    h.SetColour(TCodeRole::Identifier, QColor(Qt::black));
    h.SetColour(TCodeRole::Keyword, QColor(0, 0, 128));  // navy
    h.SetColour(TCodeRole::Number, QColor(128, 0, 128));  // purple
    h.SetColour(TCodeRole::String, QColor(0, 128, 0));    // green
    h.SetColour(TCodeRole::Symbol, QColor(Qt::gray));
    return h;
}

}  // namespace

void TDataMdl::createHighlighters()
{
    SynPas = scheme(TCodeLanguage::Pascal);
    SynSQL = scheme(TCodeLanguage::Sql);
}
