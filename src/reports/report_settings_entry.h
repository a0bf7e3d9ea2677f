#pragma once
// The one way from the report designer into the report settings dialog
// TDlgQRSet (page, bands and data set of the report). Until that dialog is
// built the status bar says so.
class TFormQRDesign;

void ShowReportSettings(TFormQRDesign* designer);
