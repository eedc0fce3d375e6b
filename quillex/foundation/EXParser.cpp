#include "EXParser.h"

#include "ExpressionErrors.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

using namespace qx;

namespace
{

// Skins have been laid out with this value.
constexpr double kPi = 3.14159;
// Expressions come from files, and each level of parentheses is a level of recursion. Deeper ones are refused as
// unbalanced.
constexpr int kDeepestNesting = 256;
// Ends a formula that calls itself.
constexpr int kMostExpansions = 1000;
// Every step copies the whole text and keeps it twice in the solve set, so that time and memory grow with the square
// of the length. Geometry in a skin is a few dozen characters. Longer ones are refused as too deep ones are.
constexpr size_t kLongestExpression = 4096;
// No double has more significant digits.
constexpr int kMostDigits = 767;
constexpr size_t kNowhere = std::string::npos;

double Factorial(double n)
{
    if (n < 0 || n != std::floor(n))
        return NAN;
    double product = 1;
    for (int factor = 2; factor <= n && std::isfinite(product); ++factor)
        product *= factor;
    return product;
}

template <class Entry, class Key>
void Redefine(std::vector<Entry>& entries, Entry entry, Key Entry::*key)
{
    std::erase_if(entries, [&](const Entry& other) { return other.*key == entry.*key; });
    entries.push_back(std::move(entry));
}

// 0 outside the text, also for a position that has wrapped around below its start.
unsigned char CharAt(const std::string& text, size_t at)
{
    return at < text.size() ? text[at] : 0;
}

bool IsNumeral(unsigned char character)
{
    return std::isdigit(character) || character == '.';
}

size_t VisibleBefore(const std::string& text, size_t at)
{
    while (std::isspace(CharAt(text, --at)))
        ;
    return at;
}

size_t VisibleFrom(const std::string& text, size_t at)
{
    while (std::isspace(CharAt(text, at)))
        ++at;
    return at;
}

size_t FindName(const std::string& text, const std::string& name, size_t from = 0)
{
    return name.empty() ? kNowhere : text.find(name, from);
}

// Puts a value in place of the operand that it was computed from, and gives the position behind it.
size_t ReplaceOperand(std::string& text, size_t first, size_t length, const std::string& value)
{
    const size_t previous = VisibleBefore(text, first);
    const unsigned char before = CharAt(text, previous), after = CharAt(text, VisibleFrom(text, first + length));
    // The digits of two operands would run together.
    if (IsNumeral(before) || before == ')' || IsNumeral(after) || after == '(')
        ThrowExpressionError(kOperatorLogicError);

    // What stands left of a minus may not have become a number yet.
    const unsigned char leftOfMinus = CharAt(text, VisibleBefore(text, std::min(previous, first)));
    const bool behindSign = before == '-' && !std::isalnum(leftOfMinus) && leftOfMinus != '.' && leftOfMinus != ')';
    if (behindSign && value.starts_with('-'))
    {
        text.replace(previous, first + length - previous, value, 1);
        return previous + value.size() - 1;
    }
    text.replace(first, length, value);
    return first + value.size();
}

void prepareExpression(std::string& text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char character) { return std::tolower(character); });
    std::erase_if(text, [](unsigned char character) { return std::isspace(character); });
}

bool isParenthesisBalanced(const std::string& text)
{
    return std::ranges::count(text, '(') == std::ranges::count(text, ')');
}

void CheckLength(const std::string& text)
{
    if (text.size() > kLongestExpression)
        ThrowExpressionError(kParenthesisLogicError);
}

bool IsNestedTooDeep(const std::string& text)
{
    int depth = 0;
    return std::ranges::any_of(text, [&](char character) {
        depth = std::max(depth + (character == '(') - (character == ')'), 0);
        return depth > kDeepestNesting;
    });
}

// Up to the parenthesis that closes this one, or else to the end.
std::string isolateParenthesisExpression(const std::string& text, size_t open)
{
    int depth = 0;
    size_t close = open;
    for (; close < text.size(); ++close)
    {
        if (text[close] == '(')
            ++depth;
        else if (text[close] == ')' && --depth == 0)
            break;
    }
    return close > open ? text.substr(open + 1, close - open - 1) : std::string();
}

bool isScientificNotation(const std::string& text, size_t at)
{
    return CharAt(text, at - 1) == 'e';
}

bool isNegitiveSign(const std::string& text, size_t at)
{
    return CharAt(text, at) == '-' && !std::isdigit(CharAt(text, at - 1));
}

std::string getLeftOfOperator(const std::string& text, size_t operatorAt)
{
    const auto belongs = [&](size_t at) {
        const unsigned char character = CharAt(text, at);
        return IsNumeral(character) || character == 'e' || isNegitiveSign(text, at) ||
               (character == '+' && isScientificNotation(text, at) && IsNumeral(CharAt(text, at - 2)));
    };
    size_t first = operatorAt;
    while (belongs(first - 1))
        --first;
    return text.substr(first, operatorAt - first);
}

std::string getRightOfOperator(const std::string& text, size_t operatorAt)
{
    const size_t first = operatorAt + 1;
    const auto belongs = [&](size_t at) {
        const unsigned char character = CharAt(text, at);
        return IsNumeral(character) || character == 'e' || (character == '-' && at == first) ||
               ((character == '+' || character == '-') && isScientificNotation(text, at));
    };
    size_t end = first;
    while (belongs(end))
        ++end;
    return text.substr(first, end - first);
}

std::vector<std::string> splitString(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    for (std::string piece; std::getline(stream, piece, delimiter);)
        pieces.push_back(piece);
    return pieces;
}

double Checked(double result)
{
    if (std::isnan(result))
        ThrowExpressionError(kNotANumber);
    if (std::isinf(result))
        ThrowExpressionError(kInfinityError);
    return result;
}

} // namespace

EXParser::EXParser()
{
    loadDefaultFunctions();
    loadDefaultVariables();
    loadDefaultOperators();
}

EXParser::EXParser(std::string) : EXParser() {}

void EXParser::setPrecision(int digits)
{
    m_precision = digits;
}

void EXParser::defineOperator(char symbol, double (*function)(double, double))
{
    Redefine(m_operators, {symbol, function}, &Operator::first);
}

void EXParser::defineFunction(std::string name, double (*function)(double))
{
    Redefine(m_functions, {std::move(name), function}, &Function::first);
}

void EXParser::defineVariable(std::string name, double value)
{
    Redefine(m_variables, {std::move(name), value}, &Variable::first);
}

void EXParser::defineFormula(std::string name, std::string body, std::string parameters)
{
    Redefine(m_formulas, {std::move(name), std::move(body), std::move(parameters)}, &Formula::name);
}

void EXParser::loadDefaultOperators()
{
    defineOperator('(', nullptr);
    defineOperator('^', std::pow);
    defineOperator('/', [](double a, double b) { return a / b; });
    defineOperator('*', [](double a, double b) { return a * b; });
    defineOperator('-', [](double a, double b) { return a - b; });
    defineOperator('+', [](double a, double b) { return a + b; });
    defineOperator('=', [](double a, double b) { return a == b ? 1.0 : 0.0; });
}

void EXParser::loadDefaultFunctions()
{
    // A name that contains another one comes before it.
    const struct
    {
        const char* name;
        double (*function)(double);
    } defaults[] = {{"asin", std::asin}, {"acos", std::acos},  {"atan", std::atan}, {"sinh", std::sinh},
                    {"cosh", std::cosh}, {"tanh", std::tanh},  {"sin", std::sin},   {"cos", std::cos},
                    {"tan", std::tan},   {"sqrt", std::sqrt},  {"fac", Factorial},  {"exp", std::exp},
                    {"ln", std::log},    {"log10", std::log10}};
    for (const auto& [name, function] : defaults)
        defineFunction(name, function);
}

void EXParser::loadDefaultVariables()
{
    defineVariable("pi", kPi);
}

// There are none.
void EXParser::loadDefaultFormulas() {}

// Not printf: the system's writes three digits of exponent, and the locale's decimal point.
std::string EXParser::dblToStr(double value) const
{
    char text[kMostDigits + sizeof "-0.000e-308"];
    const int digits = std::min(m_precision, kMostDigits);
    return {text, std::to_chars(text, std::end(text), value, std::chars_format::general, digits).ptr};
}

double EXParser::strToDbl(std::string text) const
{
    std::istringstream stream(std::move(text));
    stream.imbue(std::locale::classic());
    double value = 0;
    stream >> value;
    return value;
}

std::string EXParser::evaluate(std::string expression)
{
    m_steps.clear();
    m_expansions = 0;
    try
    {
        CheckLength(expression);
        findAndReplaceVariables(expression, m_variables);
        prepareExpression(expression);
        priorityLoop(expression);
        return expression;
    }
    catch (const ExpressionError& error)
    {
        m_steps.emplace_back(error.first, kStoppedEvaluation);
        return error.first;
    }
}

void EXParser::findAndReplaceVariables(std::string& text, const std::vector<Variable>& variables) const
{
    for (const auto& [name, value] : variables)
    {
        for (size_t at = 0; (at = FindName(text, name, at)) != kNowhere;)
        {
            const bool wholeWord = !std::isalpha(CharAt(text, at - 1)) && !std::isalpha(CharAt(text, at + name.size()));
            at = wholeWord ? ReplaceOperand(text, at, name.size(), dblToStr(value)) : at + name.size();
        }
    }
}

void EXParser::priorityLoop(std::string& text)
{
    CheckLength(text);
    if (!isParenthesisBalanced(text) || IsNestedTooDeep(text))
        ThrowExpressionError(kParenthesisLogicError);
    priorityFormulaLoop(text);
    // Formulas may have made it longer.
    CheckLength(text);
    priorityFunctionLoop(text);
    priorityOperatorLoop(text);
}

void EXParser::priorityFormulaLoop(std::string& text)
{
    for (const Formula& formula : m_formulas)
        for (size_t at; (at = FindName(text, formula.name)) != kNowhere;)
            evaluateFormula(text, at + formula.name.size(), formula);
}

void EXParser::priorityFunctionLoop(std::string& text)
{
    for (const Function& function : m_functions)
        for (size_t at; (at = FindName(text, function.first)) != kNowhere;)
            evaluateFunction(text, at + function.first.size(), function);
}

void EXParser::priorityOperatorLoop(std::string& text)
{
    for (size_t current = 0; current < m_operators.size(); ++current)
    {
        for (size_t at = 0; at < text.size(); ++at)
        {
            const Operator operation = m_operators[current];
            if (text[at] != operation.first || isScientificNotation(text, at) || isNegitiveSign(text, at))
                continue;
            const std::string before = text;
            evaluateOperator(text, at, operation);
            m_steps.emplace_back(before + " -> " + text, std::string(1, operation.first));
            current = 0;
        }
    }
}

void EXParser::evaluateFormula(std::string& text, size_t open, const Formula& formula)
{
    if (++m_expansions > kMostExpansions)
        ThrowExpressionError(kFormulaParameterError);
    std::string arguments = isolateParenthesisExpression(text, open);
    const size_t callLength = formula.name.size() + arguments.size() + 2;
    priorityLoop(arguments);

    const std::vector<std::string> names = splitString(formula.parameters, ','), values = splitString(arguments, ',');
    if (names.size() != values.size())
        ThrowExpressionError(kFormulaParameterError);
    std::vector<Variable> locals;
    for (size_t i = 0; i < names.size(); ++i)
        locals.emplace_back(names[i], strToDbl(values[i]));

    std::string body = formula.body;
    findAndReplaceVariables(body, locals);
    ReplaceOperand(text, open - formula.name.size(), callLength, body);
}

void EXParser::evaluateFunction(std::string& text, size_t open, const Function& function)
{
    const auto& [name, compute] = function;
    std::string argument = isolateParenthesisExpression(text, open);
    if (argument.empty() || text[open] != '(' || !compute)
        ThrowExpressionError(kFunctionParameterError);
    const size_t callLength = name.size() + argument.size() + 2;
    priorityLoop(argument);

    const std::string result = dblToStr(Checked(compute(strToDbl(argument))));
    m_steps.emplace_back(name + "(" + argument + ") -> " + result, "");
    ReplaceOperand(text, open - name.size(), callLength, result);
}

void EXParser::evaluateOperator(std::string& text, size_t at, const Operator& operation)
{
    if (operation.first == '(')
        return evaluateParenthesis(text, at);
    const std::string left = getLeftOfOperator(text, at), right = getRightOfOperator(text, at);
    if (left.empty() || right.empty() || !operation.second)
        ThrowExpressionError(kOperatorLogicError);
    const double result = Checked(operation.second(strToDbl(left), strToDbl(right)));
    text.replace(at - left.size(), left.size() + 1 + right.size(), dblToStr(result));
}

void EXParser::evaluateParenthesis(std::string& text, size_t open)
{
    std::string inner = isolateParenthesisExpression(text, open);
    const size_t length = inner.size() + 2;
    priorityOperatorLoop(inner);
    ReplaceOperand(text, open, length, inner);
}
