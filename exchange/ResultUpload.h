#pragma once
#include <QByteArray>
#include <QString>

class FbDataSet;

// The client side of the result exchange: one stored result posted to the main computer
// (ServerIP:ServerPort of the settings) as one result record.

// Reads the result's examinee and test columns through the data module's general dataset
// (left closed afterwards) and writes the record: the ten given values, then the query's
// thirteen columns. Empty, with the reason in `error`, when a value holds a line break.
QByteArray ResultUploadBody(const QString &ResultId, const QString &Ans1, const QString &Ans2, const QString &Ans3,
                            const QString &Keys1, const QString &Keys2, const QString &Keys3, int Ball1, int Ball2,
                            int Ball3, QString *error = nullptr);

// Posts one result; true when the main computer took it (status 200). A failure leaves
// the reason in `error`. A database error while reading the result is not caught.
bool SendResult(const QString &ResultId, const QString &Ans1, const QString &Ans2, const QString &Ans3,
                const QString &Keys1, const QString &Keys2, const QString &Keys3, int Ball1, int Ball2, int Ball3,
                QString *error = nullptr);

// As SendResult, but the post goes on without anybody waiting for it (the examinee's window
// after a test); its outcome is dropped. False, with the reason, only when the record cannot
// be made or the address cannot be posted to.
bool SendResultInBackground(const QString &ResultId, const QString &Ans1, const QString &Ans2, const QString &Ans3,
                            const QString &Keys1, const QString &Keys2, const QString &Keys3, int Ball1, int Ball2,
                            int Ball3, QString *error = nullptr);

// The record of the current row of the analysis dataset (see SendProcessRow); empty, with
// the reason, when a value holds a line break.
QByteArray ProcessRowBody(FbDataSet &process, QString *error = nullptr);

// Posts the current row of the analysis dataset (OpenProcessData): its id, its answers and
// keys deciphered in full from the stored blobs, and its recounted scores.
bool SendProcessRow(FbDataSet &process, QString *error = nullptr);
