/*
 * Gathers refusals from three sources: a post that left its record in the edit state, flags the
 * editor sets itself, and refused text still standing in a field. The first two are remembered
 * here, while the fields are searched anew at each call of Shown.
 */
#include "toolkit/edit/EditorLeaving.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "platform/ib/DataSet.h"
#include "toolkit/edit/EditorTyping.h"

#include <QWidget>

TRefusalWatch::TRefusalWatch(QWidget* iEditor) : QObject(iEditor), m_editor(iEditor) {}

void TRefusalWatch::WatchPosts(TDataSet* iDataSet)
{
    // Editors hand their values over as a post starts; a post that goes
    // through leaves the edit state.
    connect(iDataSet, &TDataSet::updateRecord, this, [this, iDataSet] {
        // Refusal is assumed as soon as the post starts. A failed post changes no state, so the
        // flag simply stays set.
        m_postRefused = iDataSet->Editing();
        ++m_postsStarted;
    });
    connect(iDataSet, &TDataSet::stateChanged, this, [this](TDataSetState state) {
        if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
            m_postRefused = false;
    });
}

bool TRefusalWatch::Shown() const
{
    return m_postRefused || m_noted || (m_editor && EditorHoldsRefusedText(m_editor));
}

bool TRefusalWatch::EscapeConfirmed() const
{
    if (!m_postRefused && !m_saveRefused)
        return true;
    return AskYesNo(TranslateText(QStringLiteral("Ihre Eingaben wurden nicht gespeichert. Ohne Speichern schliessen?")),
                    TranslateText(QStringLiteral("Bestätigung")));
}
