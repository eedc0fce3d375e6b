// The errors of EXParser. Not exported.
#pragma once

#include <array>
#include <string>
#include <utility>

namespace qx
{

// What is thrown: the text and the number.
using ExpressionError = std::pair<std::string, int>;

enum ExpressionErrorNumber
{
    kOperatorLogicError,
    kParenthesisLogicError,
    kFormulaParameterError,
    kFunctionParameterError,
    kNotANumber,
    kInfinityError
};

// By number.
inline constexpr std::array kExpressionErrorTexts = {
    "operator_logic_error", "parenthesis_logic_error", "formula_parameter_error", "function_parameter_error",
    "not_a_number",         "infinity_error"};

// Tags the last step of an evaluation that failed.
inline constexpr char kStoppedEvaluation[] = "stopped_evaluation";

[[noreturn]] inline void ThrowExpressionError(int number)
{
    throw ExpressionError(kExpressionErrorTexts.at(number), number);
}

} // namespace qx
