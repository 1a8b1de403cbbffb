#pragma once

// Helpers shared by the files that make up AppModel.

#include "app/AppModel.h"

#include <QPointer>

// Holds back the model's change signals until the outermost batch ends.
class AppModel::Batch {
public:
    explicit Batch(AppModel* model) : m_model(model) { ++m_model->m_batchDepth; }
    ~Batch()
    {
        if (--m_model->m_batchDepth == 0)
            m_model->flushSignals();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    AppModel* m_model;
};

// Sets `isSaving` for the life of one change or import and clears it when released, or at the latest
// when the last step holding it is dropped, so that no path can leave every later change refused.
class AppModel::SavingGuard {
public:
    // With `work`, the change is also shown as that long work while it runs.
    explicit SavingGuard(AppModel* model, std::optional<Work> work = std::nullopt) : m_model(model), m_work(work)
    {
        Batch batch(model);
        model->assign(model->m_isSaving, true, &AppModel::isSavingChanged);
        if (m_work)
            model->beginWork(*m_work);
    }
    ~SavingGuard() { release(); }
    SavingGuard(const SavingGuard&) = delete;
    SavingGuard& operator=(const SavingGuard&) = delete;

    void release()
    {
        if (!m_model)
            return;
        AppModel* model = m_model;
        m_model = nullptr;
        Batch batch(model);
        model->assign(model->m_isSaving, false, &AppModel::isSavingChanged);
        if (m_work)
            model->endWork(*m_work);
    }

private:
    QPointer<AppModel> m_model;
    std::optional<Work> m_work;
};

// Calls a completion that may be empty.
template <typename... Args>
void finish(const std::function<void(Args...)>& done, Args... args)
{
    if (done)
        done(args...);
}
