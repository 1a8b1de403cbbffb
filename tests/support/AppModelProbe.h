#pragma once

#include "app/AppModel.h"

// Holds one of the model's busy flags set for as long as the probe lives, as a list load or a change
// in progress would, and clears it again at the end. It can do nothing else.
class AppModelProbe {
public:
    enum class Flag { Loading, Saving };

    AppModelProbe(AppModel& model, Flag flag) : m_model(model), m_flag(flag) { set(true); }
    ~AppModelProbe() { set(false); }
    AppModelProbe(const AppModelProbe&) = delete;
    AppModelProbe& operator=(const AppModelProbe&) = delete;

private:
    void set(bool value)
    {
        if (m_flag == Flag::Loading)
            m_model.assign(m_model.m_isLoading, value, &AppModel::isLoadingChanged);
        else
            m_model.assign(m_model.m_isSaving, value, &AppModel::isSavingChanged);
    }

    AppModel& m_model;
    Flag m_flag;
};
