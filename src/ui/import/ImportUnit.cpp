/*
 * Provides an invisible helper that exists for one text import and owns the invalid-data dialog
 * that import uses. Run creates the helper, forwards to the engine's ImportTextFile and frees the
 * helper again.
 */
#include "ImportUnit.h"

#include "ImportErrUnit1.h"
#include "lang/TranslateUnit.h"
#include "session/SessionState.h"

#include <QPushButton>
#include <memory>

TImportForm::TImportForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Import"));
    // The widget takes part in show and hide logic but is never drawn on screen.
    setAttribute(Qt::WA_DontShowOnScreen);
    ImportErrForm = new TImportErrForm1(this);
    // Sets which buttons the text import's dialog shows: the three skip and stop buttons are
    // visible and the plain cancel button is hidden.
    ImportErrForm->btCancel->show();
    ImportErrForm->btCancelAll->show();
    ImportErrForm->btAbort->show();
    ImportErrForm->btCancel2->hide();
    PrepareWindow(this);
    ImportErrForm->btAbort->setText(Msg(51));
}

void TImportForm::ImportTextFile(const QString& caption, const QString& fileName, const QString& table,
                                 const TextImportSettings& settings)
{
    ::ImportTextFile(caption, fileName, table, settings);
}

void TImportForm::Run(const QString& caption, const QString& fileName, const QString& table,
                      const TextImportSettings& settings, QWidget* parent)
{
    // The unique_ptr frees the helper and its dialog even when the import throws DbError.
    auto form = std::make_unique<TImportForm>(parent);
    form->ImportTextFile(caption, fileName, table, settings);
}
