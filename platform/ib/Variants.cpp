/*
 * Sorts variants into whole and fractional numbers by their stored type alone, so a text such as
 * "12" is neither.
 */
#include "platform/ib/Variants.h"

#include "platform/ib/IBExact.h"

#include <algorithm>
#include <iterator>

bool IsWholeNumber(const QVariant& v)
{
    static constexpr int types[] = {QMetaType::Int,   QMetaType::UInt,  QMetaType::LongLong, QMetaType::ULongLong,
                                    QMetaType::Short, QMetaType::UShort, QMetaType::Long,    QMetaType::ULong,
                                    QMetaType::Char,  QMetaType::SChar, QMetaType::UChar};
    return std::find(std::begin(types), std::end(types), v.metaType().id()) != std::end(types);
}

bool IsFloatNumber(const QVariant& v)
{
    // IBScaled is the program's own type without a QMetaType constant, so its metatype is compared
    // instead.
    return v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float
           || v.metaType() == QMetaType::fromType<IBScaled>();
}
