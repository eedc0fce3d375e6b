/*
 * Parses skins from XML strings and checks what ends up in the dialog's item table, from
 * rectangles and ids to fonts and slider pictures. Most tests go through Recording::Load, which
 * wraps the items in a dialog element and passes the picture folder; the name test calls
 * LoadFromXML itself to pick a dialog by name. An expression that cannot be evaluated surfaces as
 * a thrown pair, not as a false result. A window is created just in the last test, after its skin
 * has been loaded.
 */
#include "Skins.h"

TEST(SkinLoading, ReadsRectanglesAndScalesThem)
{
    // The right and bottom edges are inclusive in the skin, so one is added before scaling: at
    // 1.5, "30,40" becomes 31 * 1.5 = 46 and 41 * 1.5 = 61, with fractions dropped. A scale that
    // is no number counts as 1. Edges beyond the 300 x 200 picture are cut to it, and a list of
    // three values gives an empty rectangle.
    const struct
    {
        const char *scale, *text;
        CRect rect;
    } cases[] = {{"", "10,20,30,40", {10, 20, 31, 41}},
                 {"scale='1.5'", "10,20,30,40", {15, 30, 46, 61}},
                 {"scale='x'", "10,2*10,30+5,40", {10, 20, 36, 41}},
                 {"", "12.9,0-0.5,10*pi,(40)", {12, 0, 32, 41}},
                 {"scale='0.5'", "10,20,900,900", {5, 10, 300, 200}},
                 {"", "1,2,3", {}}};
    for (const auto& [scale, text, rect] : cases)
    {
        Skinned dialog;
        EXPECT_TRUE(dialog.Load(CString("<background><normal>high.png</normal></background><item id='7x'><rect>") +
                                    text + "</rect></item>",
                                scale));
        // The id "7x" is read as 7; the trailing letter does not reject the item.
        ASSERT_TRUE(dialog.HasItem(7));
        EXPECT_EQ(dialog.m_items[7].m_rcSkin, rect) << text;
    }
}

TEST(SkinLoading, ThrowsARejectedExpressionAndKeepsEarlierItems)
{
    Skinned dialog;
    try
    {
        dialog.Load("<item id='2'/><item id='3'><rect>1/0,0,0,0</rect></item>");
        ADD_FAILURE();
    }
    catch (const std::pair<std::string, int>& error)
    {
        EXPECT_EQ(error, std::pair(std::string("infinity_error"), 5));
    }
    // Items are stored one by one, so item 2 survives the throw, while item 3 is not added because
    // its rectangle fails first.
    EXPECT_TRUE(dialog.HasItem(2));
    EXPECT_FALSE(dialog.HasItem(3));
}

TEST(SkinLoading, ResolvesNamesOfDialogsItemsAndResources)
{
    _tagXMLNode root;
    ASSERT_TRUE(
        root.Load("<s><d><item id='2'/></d><d name='b'><item id='x7'/><item id='5' type='Label'/>"
                  "<item id='volume' type='slider' own='1' magneticvalue='0.25'><thumb>knob</thumb></item></d></s>"));
    Skinned dialog;
    // The names must be known before loading: "volume" becomes the item's id 30, and "knob" leads
    // the thumb to a picture resource instead of a file.
    dialog.m_mapNameIds = {{"volume", 30}, {"knob", IDR_PALETTE_PICTURE}};
    EXPECT_FALSE(dialog.LoadFromXML(&root, "", "c"));
    EXPECT_TRUE(dialog.LoadFromXML(&root, "", "b"));
    // Dialog "b" keeps ids 5 and 30. Its "x7" is neither a number nor a known name and is dropped.
    EXPECT_EQ(dialog.m_items.size(), 2u);
    // Type names are case-sensitive, so "Label" is not recognised and leaves -1.
    EXPECT_EQ(dialog.m_items[5].m_nType, -1);
    EXPECT_EQ(dialog.GetNameID("other"), -777777);

    CSkinDialogItem slider = dialog.m_items[30];
    EXPECT_STREQ(slider.m_xmlNode.GetAttrValue("own"), "1");
    EXPECT_EQ(slider.m_dMagneticValue, 0.25);
    EXPECT_EQ(slider.m_dibStates[0].GetBitCount(), 24);
    EXPECT_EQ(slider.m_dibStates[0].GetPixel(0, 0), RGB(0, 0, 255));
}

TEST(SkinLoading, ReadsLabelsOfAnyLength)
{
    const CString endless('x', 5000);
    // Unknown words add nothing to the alignment, whatever their length: "odd,bottom" gives the
    // same 8 as 5000 letters before ",bottom".
    const std::pair<CString, int> cases[] = {
        {"right", 2}, {"center,center", 30}, {"odd,bottom", 8}, {endless + ",bottom", 8}, {"right," + endless, 2}};
    for (const auto& [text, align] : cases)
    {
        Skinned dialog;
        dialog.Load("<item id='2' type='label'><align>" + text + "</align><font>" + endless + ",14,1</font></item>");
        const CSkinDialogItem& label = dialog.m_items[2];
        EXPECT_EQ(label.m_nAlign, align);
        // lfFaceName has 32 characters with its terminator, so 31 of the 5000 remain.
        EXPECT_EQ(endless.Left(31), label.m_logFont.lfFaceName);
        EXPECT_EQ(label.m_logFont.lfHeight, -14);
        EXPECT_EQ(label.m_logFont.lfWeight, FW_BOLD);
    }
}

TEST(SkinLoading, WildSkinsDoNoHarm)
{
    for (const char* faces : {kFaces, "<background alpha='on'><normal>missing.png</normal></background>", ""})
    {
        Skinned dialog;
        CString skin = faces;
        int id = 30;
        // In turn: edges outside the faces, edges in reverse order, and the limits of int, where
        // adding one to the right edge no longer fits.
        for (const CString rect : {"-50,-50,900,900", "90,90,10,10", "-2147483648,-2147483648,2147483647,2147483647"})
        {
            skin += "<resize><horz>" + rect + "</horz><vert>" + rect + "</vert></resize>";
            for (const char* type : {"slider", "label", "button"})
                skin.AppendFormat("<item id='%d' type='%s'><rect>%s</rect><thumb>thumb.png</thumb></item>", id++, type,
                                  rect);
        }
        dialog.Load(skin);
        for (auto& [key, item] : dialog.m_items)
            item.SetText("Text");
        dialog.Show();
        dialog.Resize(330, 220);
        dialog.Click(20, 20);
        // Ids run from 30 in the order slider, label, button, so 32 is the button with the first
        // rectangle.
        dialog.SetItemState(32, 99);
        EXPECT_EQ(CClientRect(&dialog), CRect(0, 0, 330, 220));
        // This compares addresses, which works because the list holds kFaces itself. The other two
        // skins have no usable picture to shape the window, so no region is set.
        if (faces != kFaces)
        {
            CRgn region;
            region.CreateRectRgn(0, 0, 0, 0);
            EXPECT_EQ(dialog.GetWindowRgn(region), ERROR);
        }
    }
}
