#pragma once
// The picture of a stored chart for the help set: the chart read from its
// stream, its series refilled from the node's master data read read-only,
// drawn as the chart window draws it.
#include <QByteArray>
#include <QImage>

class TADOConnection;
class TDataSet;

// A null image when the chart cannot be read.
QImage HelpChartPicture(const QByteArray& chartStream, const QByteArray& seriesDefinitions, TDataSet* master,
                        TADOConnection& library);
