/*
 * Feeds expressions to EXParser::evaluate and compares the text it returns, which is a number, the
 * name of an error or the input itself. The first test takes a fresh parser for each expression,
 * so nothing carries over between cases. The other two keep one parser, because they look at state
 * that lasts beyond a call: the recorded steps, the definitions and the precision.
 */
#include <quillex/foundation/EXParser.h>

#include <support/Support.h>

TEST(Evaluator, FollowsPrecedenceAndReportsErrors)
{
    // Unary minus binds tighter than ^, and ^ groups from the left: -2^2 is (-2)^2 = 4, and 2^3^2
    // is 8^2 = 64. Division goes before multiplication and its result is cut to ten digits, so
    // 3*10/3 is 3*3.333333333 = 9.999999999.
    const std::pair<std::string, const char*> cases[] = {
        {"((2+3)*(4-1))/5", "3"},
        {"7-2-1", "4"},
        {"1=1", "1"},
        {"1=2", "0"},
        {"1/3*3", "0.9999999999"},
        {"3*10/3", "9.999999999"},
        {"1e-3-1", "-0.999"},
        {"2 * pi", "6.28318"},
        {"fac(5)", "120"},
        {"SIN(0)", "0"},
        {"log10(sqrt(10000))-sinh(0)", "2"},
        {"-2^2", "4"},
        {"2^3^2", "64"},
        {"2*-3^2", "18"},
        {"3-2^2", "-1"},
        {"100000*100000*2", "2e+10"},
        {"-(2-5)", "3"},
        {"-(1-3)*3", "6"},
        {"2-(2-5)", "5"},
        {"2*-(2-5)", "6"},
        {"(1+2)-log10(0.1)", "4"},
        {"-log10(0.1)", "1"},
        {"2..3", "2..3"},
        {"what", "what"},
        {"", ""},
        {"2(3+4)", "operator_logic_error"},
        {"(2)(3)", "operator_logic_error"},
        {"2 pi", "operator_logic_error"},
        {"cos(0)2", "operator_logic_error"},
        {"2*PI", "operator_logic_error"},
        {"2*", "operator_logic_error"},
        {"(1+2", "parenthesis_logic_error"},
        {"sin()", "function_parameter_error"},
        {"sin-90", "function_parameter_error"},
        {"sqrt(-1)", "not_a_number"},
        {"fac(2.5)", "not_a_number"},
        {"fac(1e300)", "infinity_error"},
        {"1/0", "infinity_error"},
        {std::string(2'000, '(') + "1" + std::string(2'000, ')'), "parenthesis_logic_error"},
        {std::string(50'000, '(') + "1" + std::string(50'000, ')'), "parenthesis_logic_error"}};
    for (const auto& [expression, result] : cases)
        EXPECT_EQ(EXParser().evaluate(expression), result) << expression.substr(0, 40);
}

TEST(Evaluator, RecordsItsSteps)
{
    using Steps = std::vector<EXParser::Step>;
    EXParser parser;
    parser.evaluate("sqrt(4)+1/0");
    EXPECT_EQ(parser.getSolveSet(), (Steps{{"sqrt(4) -> 2", ""}, {"infinity_error", "stopped_evaluation"}}));
    // A second call replaces the recorded steps instead of adding to them.
    parser.evaluate("2+3*4");
    EXPECT_EQ(parser.getSolveSet(), (Steps{{"2+3*4 -> 2+12", "*"}, {"2+12 -> 14", "+"}}));
}

TEST(Evaluator, TakesTheCallersDefinitions)
{
    EXParser parser;
    // Arguments are worked out before they go into the body, but the body goes in without
    // parentheses: f(1+1,3)+1 is 2*3+1 = 7, and 2*g(3) is 2*3+1 = 7, not 8.
    parser.defineFormula("f", "x*y", "x,y");
    parser.defineFormula("g", "x+1", "x");
    // A formula that uses itself must end in an error, not in endless expansion.
    parser.defineFormula("h", "h(h(x))", "x");
    parser.defineVariable("n", -3);
    parser.defineFunction("twice", [](double x) { return 2 * x; });
    parser.setPrecision(4);
    const std::pair<const char*, const char*> cases[] = {{"f(1+1,3)+1", "7"}, {"f(1)", "formula_parameter_error"},
                                                         {"2*g(3)", "7"},     {"h(1)", "formula_parameter_error"},
                                                         {"- n", "3"},        {"n-n", "0"},
                                                         {"twice(4)", "8"},   {"1/3", "0.3333"}};
    for (const auto& [expression, result] : cases)
        EXPECT_EQ(parser.evaluate(expression), result) << expression;

    // Defining * anew also takes away its precedence over +, so 2+3*4 becomes (2+3)*4 = 20.
    parser.defineOperator('*', [](double a, double b) { return a * b; });
    EXPECT_EQ(parser.evaluate("2+3*4"), "20");
}
