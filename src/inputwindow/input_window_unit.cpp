#include "inputwindow/input_window_unit.h"

#include "platform/exception_path.h"
#include "core/system_info.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/db_controls/db_navigator.h"
#include "platform/components/data_views.h"
#include "platform/components/ole_container.h"
#include "platform/components/persistent_types.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/web/web_browser.h"

#include <QPointer>

namespace {

QVariant prop(const TPersistent* c, const QString& path)
{
    return GetPropValue(c, path);
}

TDataSource* sourceOf(const TControl* c)
{
    const TPropInfo* p = c->FindProp(QStringLiteral("DataSource"));
    return p ? qobject_cast<TDataSource*>(c->slotReference(p->Index)) : nullptr;
}

// The grid of a design owns its model, which goes before the grid itself.
class DesignGrid : public TDBGridEh {
public:
    explicit DesignGrid(QWidget* parent) : TDBGridEh(parent), model_(new DataSetGridModel) { setModel(model_); }
    ~DesignGrid() override { delete model_; }
    DataSetGridModel* gridModel() const { return model_; }

private:
    DataSetGridModel* model_;
};

// A designed grid: the data grid over its data source, with the stored
// columns, footers and options.
QWidget* gridView(TControl* c, QWidget* parent)
{
    auto* grid = new DesignGrid(parent);
    DataSetGridModel* model = grid->gridModel();
    QPointer<TControl> control(c);
    auto apply = [grid, model, control] {
        if (!control)
            return;
        model->setDataSource(sourceOf(control));
        grid->SetReadOnly(prop(control, "ReadOnly").toBool());
        grid->SetOptions(prop(control, "Options").toUInt() & 0x1FFF);
        grid->SetFooterRowCount(prop(control, "FooterRowCount").toInt());
        grid->SetSumListActive(prop(control, "SumList.Active").toBool());
        auto* cols = SubObject<TCollection>(control, QStringLiteral("Columns"));
        grid->Columns.BeginUpdate();
        grid->Columns.Clear();
        for (int i = 0; cols && i < cols->Count(); ++i) {
            TCollectionItem* item = cols->Items(i);
            TColumnEh* col = grid->Columns.Add();
            col->SetFieldName(prop(item, "FieldName").toString());
            col->SetWidth(prop(item, "Width").toInt());
            col->SetVisible(prop(item, "Visible").toBool());
            col->SetReadOnly(prop(item, "ReadOnly").toBool());
            col->SetTitleCaption(prop(item, "Title.Caption").toString());
            const int footer = prop(item, "Footer.ValueType").toInt();
            if (footer != fvtNon)
                col->Footer(0).ValueType = TFooterValueType(footer);
        }
        grid->Columns.EndUpdate();
        grid->UpdateFooters();
    };
    apply();
    QObject::connect(c, &TPersistent::PropertyChanged, grid, [apply](const QString& path) {
        const QString top = path.section(QLatin1Char('.'), 0, 0);
        static const QStringList watched = {"DataSource", "ReadOnly", "Options", "FooterRowCount", "SumList", "Columns"};
        if (watched.contains(top))
            apply();
    });
    return grid;
}

// A designed navigator over its data source; its button events are the control's.
QWidget* navigatorView(TControl* c, QWidget* parent)
{
    auto* nav = new TDBNavigator(parent);
    QPointer<TControl> control(c);
    auto apply = [nav, control] {
        if (!control)
            return;
        nav->SetDataSource(sourceOf(control));
        nav->SetVisibleButtons(prop(control, "VisibleButtons").toUInt());
        nav->ConfirmDelete = prop(control, "ConfirmDelete").toBool();
        if (auto* hints = SubObject<TStrings>(control, QStringLiteral("Hints")))
            for (int i = 0; i < hints->Count() && i < TDBNavigator::ButtonCount; ++i)
                nav->Action(TDBNavigator::Button(i))->setToolTip(hints->Strings(i));
    };
    apply();
    QObject::connect(c, &TPersistent::PropertyChanged, nav, [apply](const QString& path) {
        const QString top = path.section(QLatin1Char('.'), 0, 0);
        if (top == QLatin1String("DataSource") || top == QLatin1String("VisibleButtons") || top == QLatin1String("Hints"))
            apply();
    });
    nav->BeforeAction = [control](TDBNavigator::Button b) {
        if (control && control->Events().BeforeAction)
            control->Events().BeforeAction(control, int(b));
    };
    nav->OnClick = [control](TDBNavigator::Button b) {
        if (control && control->Events().OnNavClick)
            control->Events().OnNavClick(control, int(b));
    };
    return nav;
}

}  // namespace

const QStringList& InputWindowStreamClasses()
{
    static const QStringList classes = {"TLabel",      "TShape",      "TImage",      "TDBEditImage",      "TDBText",
                                        "TDBEdit",     "TDBMemo",     "TDBRichEdit", "TDBCheckBox",       "TDBComboBox",
                                        "TDBLookupComboBox", "TDBImage", "TDBImageEx"};
    return classes;
}

void InitializeInputWindowUnit()
{
    RegisterStreamClasses(InputWindowStreamClasses());
    RegisterDataViews();
    RegisterOleContainerView();
    RegisterRunViewFactory(QStringLiteral("TDBGridEh"), &gridView);
    RegisterRunViewFactory(QStringLiteral("TDBGrid"), &gridView);
    RegisterRunViewFactory(QStringLiteral("TDBNavigator"), &navigatorView);
    RegisterRunViewFactory(QStringLiteral("TWebBrowser"),
                           [](TControl*, QWidget* parent) -> QWidget* { return new TWebBrowser(parent); });
    SetDataViewErrorHandler([](const QString& message) {
        GuardedCall([&] { throw EDatabaseError(message); });
    });
    // Relative picture paths name files in the library's folder.
    SetPicturePathBase([] {
        const QString lib = QString(SystemInfo.LibPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
        return lib.left(lib.lastIndexOf(QLatin1Char('/')) + 1);
    });
}
