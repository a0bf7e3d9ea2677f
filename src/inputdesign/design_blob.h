#pragma once
// The stored form of an input window's design (column InputType of an
// InputType row): six records, each a byte count and one component stream,
// read into the six fixed components of the window that shows the design.
// Both the designer and the input window read and write it through these
// functions; data bindings are kept in each control's Hint (the binding hint,
// "(主表);Field" or "DetailTable;Field") because a stored design keeps no
// DataField.
#include "inputdesign/design_format.h"
#include "platform/components/persistent_types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class TDataSource;
class TDataSet;

// The window members a design is read into. All six are owned by the window's
// root component (not by the panel or the grid), so they are not stored inside
// the panel's or the grid's record but as records of their own.
struct InputDesignParts {
    TControl* InputBackGround = nullptr;  // TImage on the panel
    TControl* PanelInputDesign = nullptr;  // TPanel: owns the controls placed on it
    TDBCtrlGrid* DBCtrlGridDocTable = nullptr;  // on the panel; owns the controls of its row panel
    TControl* ImageDocTable = nullptr;  // TImage on the grid's row panel
    TTreeView* TreeInputHelp = nullptr;  // the design's input-help tree
    TControl* PageControlInput = nullptr;  // on the panel; owns its pages and their controls

    // The three containers whose owned components are the designed controls.
    QList<TComponent*> Containers() const;
};

// Creates the six members under `owner` with their names and parents
// (PanelInputDesign has no parent; the caller places it).
InputDesignParts CreateInputDesignParts(TComponent* owner);

// ---------------------------------------------------------------- the blob

// The six records in order; a stream longer than 2^31-1 bytes is a range error.
QByteArray WriteInputDesignBlob(const InputDesignParts& parts);
// Reads a blob into the parts: records 1 to 4 always, records 5 and 6 only
// while bytes remain. After record 3 the grid's RowCount becomes its Tag when
// that is greater than 0. References that name nothing are added to
// `unresolved`. A failure propagates; what was read before it stays.
void ReadInputDesignBlob(const QByteArray& blob, const InputDesignParts& parts, QStringList* unresolved = nullptr);
// Frees what a design put into the parts: the panel's components (last first),
// the grid's except its row panel, every page of the page control with the
// controls on it; clears the help tree.
void ClearInputDesign(const InputDesignParts& parts);
// Record 5 (the input-help tree's stream) read by skipping records 1 to 4 by
// their byte counts; empty when the blob ends after record 4.
QByteArray InputHelpRecordOfDesign(const QByteArray& blob);

// ---------------------------------------------------------------- grids

// The grid defaults of designed grids (the same in designer and input window).
void SetDesignGridDefaults(TControl* grid);
// Replaces every TDBGrid owned by `container` by a TDBGridEh with the same
// owner, parent, place, look, columns, hint and name; returns the new grids.
QList<TControl*> ReplaceDBGrids(TComponent* container);

// ---------------------------------------------------------------- web page

// The address of the design panel's web page: a caption beginning "..\" is
// put after the library's folder; one beginning ".\" loses those two
// characters and is put after it; any other caption is used untrimmed.
// `libPath` is the library file; both separators are accepted.
QString DesignWebAddress(const QString& caption, const QString& libPath);
// Whether the caption names a page relative to the library's folder.
bool IsRelativeDesignAddress(const QString& caption);

// ---------------------------------------------------------------- save and load

// Writes the design on screen as a blob: every binding turned into its hint
// (panel, grid, page control), the grid's Tag set to its RowCount, the six
// records written. The controls on screen keep their bindings: the hints and
// emptied fields exist only while the records are written.
QByteArray SaveInputDesignToBlob(const InputDesignParts& parts, const DesignBindingContext& context);

// The 21 classes the designer's module registers for the component stream at
// start-up (every class a design may hold).
const QStringList& DesignerStreamClasses();
void RegisterDesignerStreamClasses();
