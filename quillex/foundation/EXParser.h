#pragma once

#include <quillex/Export.h>

#include <string>
#include <utility>
#include <vector>

// Evaluates short arithmetic expressions by rewriting their text, one operation at a time, until a number is left.
// Every step is rounded to the precision. One thread uses an object at a time.
//
// Formulas come first, then functions, then operators, each kind in the order of definition; to define a name again
// moves it to the end. The default operators are ( ^ / * - + =, and a sign belongs to its number: -2^2 is 4.
class QUILLEX_API EXParser
{
public:
    using Operator = std::pair<char, double (*)(double, double)>;
    using Function = std::pair<std::string, double (*)(double)>;
    using Variable = std::pair<std::string, double>;
    using Step = std::pair<std::string, std::string>;

    EXParser();
    // The text is not used.
    explicit EXParser(std::string);

    // The value, or else the text of an error, which the solve set then ends with beside "stopped_evaluation".
    // What no step understands stays in the result. Variables are matched with their case; all else is lowered first.
    // An expression longer than 4,096 characters, before or after its names are replaced, or nested more than 256
    // deep, is a "parenthesis_logic_error".
    std::string evaluate(std::string expression);
    // In significant digits.
    void setPrecision(int digits);

    void defineOperator(char symbol, double (*function)(double, double));
    void defineFunction(std::string name, double (*function)(double));
    void defineVariable(std::string name, double value);
    // A call is replaced by the body, without parentheses around it. Commas separate the parameters' names.
    void defineFormula(std::string name, std::string body, std::string parameters);

    void loadDefaultOperators();
    void loadDefaultFunctions();
    void loadDefaultVariables();
    void loadDefaultFormulas();

    void clearOperators() { m_operators.clear(); }
    void clearFunctions() { m_functions.clear(); }
    void clearVariables() { m_variables.clear(); }
    void clearFormulas() { m_formulas.clear(); }

    std::vector<Operator> getOperatorSet() const { return m_operators; }
    std::vector<Function> getFunctionSet() const { return m_functions; }
    std::vector<Variable> getVariableSet() const { return m_variables; }
    // The steps of the last evaluation, each with its operator if it has one.
    std::vector<Step> getSolveSet() const { return m_steps; }

    // Both ignore the locale. A text that does not start with a number is 0.
    std::string dblToStr(double value) const;
    double strToDbl(std::string text) const;

private:
    struct Formula
    {
        std::string name, body, parameters;
    };

    void findAndReplaceVariables(std::string& text, const std::vector<Variable>& variables) const;
    void priorityLoop(std::string& text);
    void priorityFormulaLoop(std::string& text);
    void priorityFunctionLoop(std::string& text);
    void priorityOperatorLoop(std::string& text);
    void evaluateFormula(std::string& text, size_t open, const Formula& formula);
    void evaluateFunction(std::string& text, size_t open, const Function& function);
    void evaluateOperator(std::string& text, size_t at, const Operator& operation);
    void evaluateParenthesis(std::string& text, size_t open);

    int m_precision = 10;
    std::vector<Formula> m_formulas;
    std::vector<Function> m_functions;
    std::vector<Operator> m_operators;
    std::vector<Variable> m_variables;
    std::vector<Step> m_steps;
    int m_expansions = 0;
};
