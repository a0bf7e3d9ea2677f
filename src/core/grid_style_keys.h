#pragma once
// The settings of the grid-style tree, one table per level: kind, accessor
// name, stored key, default. The kinds:
//   INT     integer or colour (signed decimal text; a text that is no decimal
//           number reads as the default)
//   BYTE    an ordinal stored from its low byte (footer value type, alignment)
//   BOOL    "True"/"False", true only for "True"
//   BORDER  "bsSingle"/"bsNone"; true for any stored text but "bsNone"
//   TEXT    as given
//   FONTNAME  text; the default only when the property node is missing
//   CAPTION   the field name unless a single value is stored
//   STYLE   font styles: the names of the styles that are on, as children
#include <QString>

// Font styles as a bit set.
using GridFontStyles = unsigned;
constexpr GridFontStyles gfsBold = 1u << 0;
constexpr GridFontStyles gfsItalic = 1u << 1;
constexpr GridFontStyles gfsUnderline = 1u << 2;
constexpr GridFontStyles gfsStrikeOut = 1u << 3;

#define QELOR_GRID_TYPE_INT int
#define QELOR_GRID_TYPE_BYTE int
#define QELOR_GRID_TYPE_BOOL bool
#define QELOR_GRID_TYPE_BORDER bool
#define QELOR_GRID_TYPE_TEXT const QString&
#define QELOR_GRID_TYPE_FONTNAME const QString&
#define QELOR_GRID_TYPE_CAPTION const QString&
#define QELOR_GRID_TYPE_STYLE GridFontStyles
#define QELOR_GRID_RET_INT int
#define QELOR_GRID_RET_BYTE int
#define QELOR_GRID_RET_BOOL bool
#define QELOR_GRID_RET_BORDER bool
#define QELOR_GRID_RET_TEXT QString
#define QELOR_GRID_RET_FONTNAME QString
#define QELOR_GRID_RET_CAPTION QString
#define QELOR_GRID_RET_STYLE GridFontStyles

// Grid-wide settings (under "DBGrid").
#define QELOR_GRID_SETTINGS(X)                                    \
    X(BORDER, BorderStyle, "BorderStyle", false)                  \
    X(INT, Color, "Color", 16777215)                              \
    X(INT, FixedColor, "FixedColor", -16777201)                   \
    X(INT, EvenRowColor, "EvenRowColor", -16777201)               \
    X(INT, FooterColor, "FooterColor", -16777201)                 \
    X(INT, OddRowColor, "OddRowColor", -16777201)                 \
    X(BOOL, ShowColLines, "ShowColLines", true)                   \
    X(BOOL, ShowRowLines, "ShowRowLines", true)                   \
    X(BOOL, ConfirmDelete, "ConfirmDelete", true)                 \
    X(BOOL, ReadOnly, "ReadOnly", false)                          \
    X(BOOL, MultTitle, "MultTitle", false)                        \
    X(BOOL, ShowNo, "ShowNo", false)                              \
    X(INT, FrozenCols, "FrozenCols", 0)                           \
    X(INT, TitleHeight, "TitleHeight", 0)                         \
    X(INT, TitleLines, "TitleLines", 0)                           \
    X(INT, FooterRowCount, "FooterRowCount", 0)                   \
    X(INT, RowHeight, "RowHeight", 0)                             \
    X(BOOL, Visible, "Visible", true)                             \
    X(INT, FontColor, "FontColor", 0)                             \
    X(FONTNAME, FontName, "FontName", QStringLiteral("宋体"))     \
    X(INT, FontSize, "FontSize", 9)                               \
    X(STYLE, FontStyle, "FontStyles", 0u)                         \
    X(INT, TitleFontColor, "TitleFontColor", 0)                   \
    X(FONTNAME, TitleFontName, "TitleFontName", QStringLiteral("宋体")) \
    X(INT, TitleFontSize, "TitleFontSize", 9)                     \
    X(STYLE, TitleFontStyle, "TitleFontStyles", 0u)               \
    X(INT, FooterFontColor, "FooterFontColor", 0)                 \
    X(FONTNAME, FooterFontName, "FooterFontName", QStringLiteral("宋体")) \
    X(INT, FooterFontSize, "FooterFontSize", 9)                   \
    X(STYLE, FooterFontStyle, "FooterFontStyles", 0u)

// Column settings (under "Cols"/field).
#define QELOR_GRID_COL_SETTINGS(X)                                \
    X(INT, Color, "Color", 16777215)                              \
    X(BOOL, ReadOnly, "ReadOnly", false)                          \
    X(INT, Width, "Width", 0)                                     \
    X(INT, TitleColor, "TitleColor", -16777201)                   \
    X(CAPTION, TitleCaption, "TitleCaption", QString())           \
    X(INT, FontColor, "FontColor", 0)                             \
    X(TEXT, FontName, "FontName", QString())                      \
    X(INT, FontSize, "FontSize", 0)                               \
    X(STYLE, FontStyle, "FontStyles", 0u)                         \
    X(INT, TitleFontColor, "TitleFontColor", 0)                   \
    X(TEXT, TitleFontName, "TitleFontName", QString())            \
    X(INT, TitleFontSize, "TitleFontSize", 0)                     \
    X(STYLE, TitleFontStyle, "TitleFontStyles", 0u)               \
    X(TEXT, EditMask, "EditMask", QString())                      \
    X(TEXT, DispMask, "DispMask", QString())

// Footer settings (under "Cols"/field/"FooterSets"/index).
#define QELOR_GRID_FOOTER_SETTINGS(X)                             \
    X(BYTE, ValueType, "ValueType", 0)                            \
    X(TEXT, StaticText, "StaticText", QString())                  \
    X(TEXT, DisplayFormat, "DisplayFormat", QString())            \
    X(BOOL, EndEllipsis, "EndEllipsis", true)                     \
    X(BOOL, WordWrap, "WordWrap", true)                           \
    X(BYTE, Alignment, "Alignment", -1)                           \
    X(INT, FontColor, "FontColor", 0)                             \
    X(TEXT, FontName, "FontName", QString())                      \
    X(INT, FontSize, "FontSize", 0)                               \
    X(STYLE, FontStyle, "FontStyle", 0u)                          \
    X(INT, Color, "Color", 536870911)                             \
    X(TEXT, FieldName, "FieldName", QString())
