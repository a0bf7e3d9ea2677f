// The panel settings' field import: one bound edit or memo per chosen field,
// with an optional name label and frames, laid out on the design surface, on
// a tab page or in the row of the control grid.
#include "inputdesign/form_edit_contro_setup.h"

#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "platform/grid/dataset_grid_model.h"
#include "inputdesign/design_blob.h"
#include "inputdesign/design_surface_view.h"
#include "inputdesign/form_input_design.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <cmath>


// Builds the import tab, fills its lists and turns the ticked fields into design controls. The
// data set and order choices refill the field list through CheckBoxFromGridClick, and the button
// starts ButtonFieldsImportClick, which reads the list from top to bottom. Index 0 of the data set
// box means the main table and index 0 of the position box means the main panel; the lookups
// depend on that. buildImportPage has to run before fillImportLists, which uses the widgets it
// creates.
void TFormEditControSetup::buildImportPage(QTabWidget* tabs)
{
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("自动导入表格字段"));
    auto* g = new QGridLayout(page);
    // Returns the plain QWidget pointer, so every caller casts back to the type it just created.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    ComboBoxDataSet = static_cast<QComboBox*>(named(new QComboBox(page), "ComboBoxDataSet"));
    CheckListBoxFieldsSelect = static_cast<QListWidget*>(named(new QListWidget(page), "CheckListBoxFieldsSelect"));
    CheckBoxHasLabel = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("包含字段名标签"), page), "CheckBoxHasLabel"));
    CheckBoxHasLabel->setChecked(true);
    CheckBoxHasBorder = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("控制带边框"), page), "CheckBoxHasBorder"));
    CheckBoxHasShape = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("控制表格环绕"), page), "CheckBoxHasShape"));
    CheckBoxFromGrid = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("表格顺序"), page), "CheckBoxFromGrid"));
    ComboBoxPostion = static_cast<QComboBox*>(named(new QComboBox(page), "ComboBoxPostion"));
    MaskEditControlTop = static_cast<QLineEdit*>(named(new QLineEdit(QStringLiteral("0"), page), "MaskEditControlTop"));
    MaskEditControlLeft = static_cast<QLineEdit*>(named(new QLineEdit(QStringLiteral("0"), page), "MaskEditControlLeft"));
    MaskEditControlCol = static_cast<QLineEdit*>(named(new QLineEdit(QStringLiteral("10"), page), "MaskEditControlCol"));
    MaskEditControlRow = static_cast<QLineEdit*>(named(new QLineEdit(QStringLiteral("10"), page), "MaskEditControlRow"));
    CheckBoxCols = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("指定列数"), page), "CheckBoxCols"));
    SpinEditCols = static_cast<QSpinBox*>(named(new QSpinBox(page), "SpinEditCols"));
    // The import divides the container width by this value, so the lower bound of 1 also keeps the
    // divisor from being zero.
    SpinEditCols->setRange(1, 100);
    SpinEditCols->setValue(3);
    // Matches the unticked CheckBoxCols: toggled fires only on a change, so the starting state has
    // to be set by hand.
    SpinEditCols->hide();
    ButtonFieldsImport = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("开始导入"), page), "ButtonFieldsImport"));
    // Push buttons in a QDialog are auto-default, so without this Enter in one of the number edits
    // could start an import.
    ButtonFieldsImport->setAutoDefault(false);

    g->addWidget(new QLabel(QStringLiteral("数据源："), page), 0, 0);
    g->addWidget(ComboBoxDataSet, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("待选字段列表："), page), 1, 0);
    g->addWidget(CheckListBoxFieldsSelect, 2, 0, 8, 2);
    // Next free row of the right-hand side. The four check boxes take rows 0 to 3, the position
    // box row 4, the distances rows 5 to 8, the column count row 9 and the button row 10.
    int r = 0;
    for (QCheckBox* b : {CheckBoxHasLabel, CheckBoxHasBorder, CheckBoxHasShape, CheckBoxFromGrid})
        g->addWidget(b, r++, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("导入位置设置"), page), r, 2);
    g->addWidget(ComboBoxPostion, r++, 3);
    const std::pair<const char*, QLineEdit*> edits[] = {{"上距", MaskEditControlTop},
                                                        {"左距", MaskEditControlLeft},
                                                        {"列距", MaskEditControlCol},
                                                        {"行距", MaskEditControlRow}};
    for (const auto& [text, e] : edits) {
        g->addWidget(new QLabel(QString::fromUtf8(text), page), r, 2);
        g->addWidget(e, r++, 3);
    }
    g->addWidget(CheckBoxCols, r, 2);
    g->addWidget(SpinEditCols, r++, 3);
    g->addWidget(ButtonFieldsImport, r++, 3);

    // Wraps a handler in a functor without arguments, which Qt accepts for signals that carry an
    // index or a checked state. The handler is skipped while filling_ is set, and filling_ is read
    // when the signal arrives, not when it is connected.
    auto guarded = [this](void (TFormEditControSetup::*h)()) {
        return [this, h] {
            if (!filling_)
                GuardedCall([&] { (this->*h)(); });
        };
    };
    // A new data set and a new order both need the whole field list rebuilt, so they share one
    // handler.
    connect(ComboBoxDataSet, &QComboBox::activated, this, guarded(&TFormEditControSetup::CheckBoxFromGridClick));
    connect(CheckBoxFromGrid, &QCheckBox::clicked, this, guarded(&TFormEditControSetup::CheckBoxFromGridClick));
    connect(ComboBoxPostion, &QComboBox::activated, this, guarded(&TFormEditControSetup::ComboBoxPostionChange));
    connect(ButtonFieldsImport, &QPushButton::clicked, this, guarded(&TFormEditControSetup::ButtonFieldsImportClick));
    connect(CheckBoxCols, &QCheckBox::toggled, SpinEditCols, &QWidget::setVisible);
}

void TFormEditControSetup::fillImportLists()
{
    ComboBoxPostion->clear();
    ComboBoxPostion->addItem(QStringLiteral("(主面板)"));
    // Only tab sheets are listed, in child order. ComboBoxPostionChange and the import count the
    // sheets the same way to get back from index to page, so the three loops must keep the same
    // filter and order.
    for (int i = 0; i < designer_->PageControlInput->ControlCount(); ++i)
        if (TControl* page = designer_->PageControlInput->Controls(i); page->InheritsFrom(QStringLiteral("TTabSheet")))
            ComboBoxPostion->addItem(page->Caption());
    ComboBoxPostion->setCurrentIndex(0);
    ComboBoxDataSet->clear();
    ComboBoxDataSet->addItem(QStringLiteral("(主表)"));
    if (DataMdl)
        for (int i = 0, n = DataMdl->Node().GetCurDetailTablesCount(); i < n; ++i)
            ComboBoxDataSet->addItem(DataMdl->Node().GetCurDetailTablesName(i));
    ComboBoxDataSet->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the field list has to be filled by a direct
    // call. It comes last because it reads the data set chosen above.
    CheckBoxFromGridClick();
}

TDataSet* TFormEditControSetup::importDataSet() const
{
    if (!DataMdl)
        return nullptr;
    // Covers index 0, the main table entry, and -1, when nothing is selected.
    if (ComboBoxDataSet->currentIndex() <= 0)
        return DataMdl->Tabledoc;
    return DataMdl->FindDetailAdoTable(ComboBoxDataSet->currentText());
}

// Chooses by the same index and text as importDataSet. The two must stay in step, because the
// import reads field types from the data set but binds the new controls to this source.
TDataSource* TFormEditControSetup::importDataSource() const
{
    if (!DataMdl)
        return nullptr;
    if (ComboBoxDataSet->currentIndex() <= 0)
        return DataMdl->DocSource;
    return DataMdl->GetDetailDataSource(ComboBoxDataSet->currentText());
}

// Finds a detail grid by its data rather than by its tab: the first grid whose ADO data set
// carries the chosen table name in DesignerData, compared without regard to case. Grids with
// another kind of model or data set are passed over.
TDBGridEh* TFormEditControSetup::ReferenceGrid() const
{
    if (!MainFormFrame())
        return nullptr;
    if (ComboBoxDataSet->currentIndex() <= 0)
        return MainFormFrame()->DBGridDocs;
    QTabWidget* pages = MainFormFrame()->PageControlDetailTable.built();
    const QString name = ComboBoxDataSet->currentText().toUpper();
    // The null test on pages belongs to the loop condition, so when built() gives no tab widget
    // the search ends with nullptr.
    for (int i = 0; pages && i < pages->count(); ++i)
        for (TDBGridEh* grid : pages->widget(i)->findChildren<TDBGridEh*>()) {
            auto* model = qobject_cast<DataSetGridModel*>(grid->model());
            const auto* ds = model ? dynamic_cast<const TCustomADODataSet*>(model->dataSet()) : nullptr;
            if (ds && ds->DesignerData.toUpper() == name)
                return grid;
        }
    return nullptr;
}

// Grid order lists the columns of the reference grid, all ticked; otherwise the data set's fields
// are listed, all unticked. Each call starts from an empty list, so earlier ticks are lost.
void TFormEditControSetup::CheckBoxFromGridClick()
{
    CheckListBoxFieldsSelect->clear();
    auto add = [this](const QString& text, bool on) {
        auto* item = new QListWidgetItem(text, CheckListBoxFieldsSelect);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    if (CheckBoxFromGrid->isChecked()) {
        if (TDBGridEh* grid = ReferenceGrid())
            for (int i = 0; i < grid->Columns.Count(); ++i)
                add(grid->Columns[i]->FieldName(), true);
        // Leaves even when no grid was found: the list then stays empty and does not fall back to
        // the data set's order.
        return;
    }
    if (TDataSet* ds = importDataSet())
        for (int i = 0; i < ds->FieldCount(); ++i)
            add(ds->Fields[i]->FieldName(), false);
}

// Brings the chosen page to the front in the designer. The main panel entry has no page, so it
// leaves the active page as it is.
void TFormEditControSetup::ComboBoxPostionChange()
{
    const int i = ComboBoxPostion->currentIndex();
    if (i <= 0)
        return;
    int n = 0;
    for (int k = 0; k < designer_->PageControlInput->ControlCount(); ++k)
        if (TControl* page = designer_->PageControlInput->Controls(k); page->InheritsFrom(QStringLiteral("TTabSheet")))
            if (++n == i)
                SetPropValue(designer_->PageControlInput, QStringLiteral("ActivePage"),
                             QVariant::fromValue<QObject*>(page));
}

void TFormEditControSetup::ButtonFieldsImportClick()
{
    // All four distances are read before the first control is created.
    const int y0 = DesignStrictInt(MaskEditControlTop->text());
    const int x0 = DesignStrictInt(MaskEditControlLeft->text());
    const int cs = DesignStrictInt(MaskEditControlCol->text());
    const int rs = DesignStrictInt(MaskEditControlRow->text());
    TDataSource* source = importDataSource();
    TDataSet* ds = importDataSet();
    if (!source || !ds)
        return;
    TControl* panel = designer_->PanelInputDesign;
    TDBCtrlGrid* grid = designer_->DBCtrlGridDocTable;
    TControl* page = nullptr;
    if (ComboBoxPostion->currentIndex() > 0) {
        int n = 0;
        for (int k = 0; k < designer_->PageControlInput->ControlCount() && !page; ++k)
            if (TControl* p = designer_->PageControlInput->Controls(k); p->InheritsFrom(QStringLiteral("TTabSheet")))
                if (++n == ComboBoxPostion->currentIndex())
                    page = p;
    }
    const bool columns = CheckBoxCols->isChecked();
    const bool gridMode = CheckBoxSHowDBCtrlGrid->isChecked();
    const bool labels = CheckBoxHasLabel->isChecked();
    const bool frames = CheckBoxHasShape->isChecked();
    const int n = SpinEditCols->value();
    // Null unless grid order is ticked; only then do the new controls take over column widths.
    TDBGridEh* reference = CheckBoxFromGrid->isChecked() ? ReferenceGrid() : nullptr;

    // A new design control in a container (the surface, a page or the grid's row).
    auto make = [&](const char* cls, TControl* container) {
        // Owner and parent differ: a control on a page is owned by the page control but parented
        // to the page, and one in the grid is owned by the grid but parented to its row panel.
        TComponent* owner = container == grid ? static_cast<TComponent*>(grid)
                            : container == panel ? static_cast<TComponent*>(panel)
                                                 : static_cast<TComponent*>(designer_->PageControlInput);
        auto* c = dynamic_cast<TControl*>(CreateComponent(QLatin1String(cls), owner));
        c->SetName(designer_->GetContolName(QLatin1String(cls), container));
        c->SetParent(container == grid ? grid->Panel() : container);
        c->SetEnabled(false);
        return c;
    };
    auto label = [&](const QString& text, TControl* container, int left, int top) {
        TControl* l = make("TLabel", container);
        l->SetCaption(text);
        l->SetBounds(left, top, l->Width(), l->Height());
        // Has to run before the caller reads the label's width and height, which place the control
        // beside it and size the frames.
        designer_->Surface->FitAutoSize(l);
        return l;
    };
    auto frame = [&](TControl* container, int left, int top, int width, int height) {
        TControl* s = make("TShape", container);
        s->SetBounds(left, top, width, height);
        // The frame is created after the label or control it surrounds, so it has to go behind it.
        s->SendToBack();
    };
    auto control = [&](const QString& fieldName, TControl* container, int left, int top) {
        TField* field = ds->FieldByName(fieldName);  // a missing field is the data set's error
        const bool memo = IsMemoFieldType(field->DataType());
        TControl* c = make(memo ? "TDBMemo" : "TDBEdit", container);
        SetDesignControlDataSource(c, source);
        SetDesignControlDataField(c, field->FieldName());
        c->SetCaption(c->Name());
        SetPropValue(c, QStringLiteral("BorderStyle"), CheckBoxHasBorder->isChecked() ? 1 : 0);
        int width = c->Width();
        // A column's width is used only if its field name matches exactly, case included;
        // otherwise the control keeps the width it was created with.
        if (reference)
            if (TColumnEh* col = reference->Columns.FindByFieldName(fieldName); col && col->FieldName() == fieldName)
                width = col->Width();
        c->SetBounds(left, top, width, c->Height());
        return c;
    };

    // Flow and column layouts on the surface or a page.
    auto lay = [&](TControl* container) {
        int x = x0, y = y0;
        // Column pitch. A container 620 wide with x0 = 20 and 3 columns gives 600 / 3 = 200, so
        // columns start at 20, 220 and 420.
        const int C = columns ? int(std::nearbyint(double(container->Width() - x0) / n)) : 0;
        for (int i = 0; i < CheckListBoxFieldsSelect->count(); ++i) {
            QListWidgetItem* item = CheckListBoxFieldsSelect->item(i);
            if (item->checkState() != Qt::Checked)
                continue;
            if (labels) {
                TControl* l = label(item->text(), container, x, y + 3);
                const int LW = l->Width(), LH = l->Height();
                x += LW + 5;
                // x already points at the control, so the frame is computed backwards and its
                // right edge meets the control's left edge. With x = 100 before the label, LW = 40
                // and cs = 10, x is now 145 and the frame runs from 95 to 145.
                if (frames)
                    frame(container, x - LW - cs, y, cs + LW, rs + LH);
            }
            TControl* c = control(item->text(), container, x, y);
            const int W = c->Width(), H = c->Height();
            x += W + cs;
            if (frames)
                frame(container, x - W - cs, y, cs + W, rs + H);
            bool newRow;
            if (!columns) {
                // Flow layout guesses the next field's space from the control just placed,
                // doubling its width when labels are on to leave room for the next label.
                newRow = container->Width() - x < (labels ? 2 * W : W);
            } else {
                // The row ends once x has passed the start of the last column. C <= 0, when the
                // container is no wider than x0, also ends it, so the division below is reached
                // only with a positive pitch.
                newRow = C <= 0 || x0 + (n - 1) * C < x;
                if (!newRow)
                    x = x0 + ((x - x0) / C + 1) * C;
            }
            if (newRow) {
                y += rs + H;
                x = x0;
            }
        }
    };
    // The row of the control grid, with the labels on the surface.
    auto row = [&]() {
        // Everything goes on one line without wrapping; y0 places only the labels on the surface,
        // while the controls sit at a fixed top inside the grid row.
        int x = x0;
        const int y = y0;
        for (int i = 0; i < CheckListBoxFieldsSelect->count(); ++i) {
            QListWidgetItem* item = CheckListBoxFieldsSelect->item(i);
            if (item->checkState() != Qt::Checked)
                continue;
            TControl* c = control(item->text(), grid, x + 5, 2);
            const int W = c->Width(), H = c->Height();
            const int x1 = x;
            x += W + cs + 4;
            // The frame starts at x1 + 3 and ends one unit past the next frame's start, so
            // neighbours share an edge. With x1 = 0, W = 100 and cs = 10, x becomes 114, this
            // frame covers 3 to 118 and the next starts at 117.
            if (frames)
                frame(grid, x - W - cs - 1, 1, cs + W + 5, rs + H);
            if (labels) {
                TControl* l = label(item->text(), panel, x1 + 7, y + 2);
                // Same left and width as the control's frame, since x - x1 + 1 equals W + cs + 5,
                // so heading and field line up as one table column.
                if (frames)
                    frame(panel, x1 + 3, y, x - x1 + 1, rs + l->Height() + 4);
            }
        }
    };

    // A fixed column count takes precedence over the grid row. Without it, a chosen page and grid
    // mode both apply, so each ticked field gets one control on the page and another in the row.
    if (columns) {
        lay(page ? page : panel);
    } else {
        if (page)
            lay(page);
        else if (!gridMode)
            lay(panel);
        if (gridMode)
            row();
    }
    MessageBox(QStringLiteral("导入成功"), QStringLiteral("导入字段"), MB_OK);
    designer_->clearSelection();
}
