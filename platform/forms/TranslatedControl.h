#pragma once
// A control of a higher layer whose own texts the window translation walk
// cannot reach through Qt's classes (the grid's level, band and summary
// texts). The walk asks it to translate them by the rule of its class; what
// lies below it is walked as usual.
class TTranslatedControl {
public:
    virtual ~TTranslatedControl() = default;
    virtual void TranslateOwnTexts() = 0;
};
