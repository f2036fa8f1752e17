// The attribute table and its run-time form.
#include <cstdint>
#include <cstring>

#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/user_class.h"
#include "uikernel/uimsg.h"

namespace {

// Every attribute: id, type number, resource name.
#define UI_ATTR_ROWS(X) \
  X(1, 2, "Bitmap") \
  X(2, 3, "Label") \
  X(3, 10, "Visible") \
  X(4, 10, "_Expanded") \
  X(5, 10, "Sensitive") \
  X(6, 5, "_RowForegroundColors") \
  X(7, 2, "EntryFocus") \
  X(8, 5, "_RowBackgroundColors") \
  X(9, 5, "_ColumnForegroundColors") \
  X(10, 11, "SelectionPolicy") \
  X(11, 12, "Rows") \
  X(12, 12, "Columns") \
  X(13, 0, "MaxLen") \
  X(14, 10, "Editable") \
  X(15, 3, "Value") \
  X(16, 11, "DialogStyle") \
  X(17, 10, "Cascade") \
  X(18, 12, "HorzCascadeOffset") \
  X(19, 12, "VertCascadeOffset") \
  X(20, 10, "Orientation") \
  X(21, 12, "X_Pos") \
  X(22, 12, "Y_Pos") \
  X(23, 9, "_ItemActivateCommandID") \
  X(24, 11, "_RelativePlacement") \
  X(25, 3, "HelpText") \
  X(26, 0, "HelpTimer") \
  X(27, 0, "HelpReset") \
  X(28, 11, "HelpType") \
  X(29, 2, "Focus") \
  X(30, 11, "_UserInput") \
  X(31, 11, "Set") \
  X(32, 12, "VisibleRows") \
  X(33, 2, "ItemVisible") \
  X(34, 11, "Decorated") \
  X(35, 12, "StartLocation") \
  X(36, 11, "ButtonStyle") \
  X(37, 0, "_ImageFG") \
  X(38, 0, "_ImageBG") \
  X(39, 7, "Images") \
  X(40, 11, "HighlightStyle") \
  X(41, 8, "ItemHelpText") \
  X(42, 11, "ModalOveride") \
  X(43, 10, "Mapped") \
  X(44, 2, "Selected_image") \
  X(45, 2, "Unselected_image") \
  X(46, 2, "Dont_care_image") \
  X(47, 5, "TabStops") \
  X(48, 3, "ColumnLabel") \
  X(49, 0, "DefaultTab") \
  X(50, 10, "3State") \
  X(51, 9, "_TrailTagList") \
  X(52, 10, "_TreeRedraw") \
  X(53, 2, "_TreeCurrentNode") \
  X(54, 2, "_TreeRootNode") \
  X(55, 0, "TreeInitialNodeNum") \
  X(56, 0, "TreeIncNodeNum") \
  X(57, 12, "HorzOffset") \
  X(58, 12, "VertOffset") \
  X(59, 10, "AttachLeft") \
  X(60, 10, "AttachRight") \
  X(61, 10, "AttachTop") \
  X(62, 10, "AttachBottom") \
  X(63, 10, "_Available") \
  X(64, 12, "MaxRows") \
  X(65, 10, "PopupType") \
  X(66, 5, "_ColumnBackgroundColors") \
  X(67, 7, "Names") \
  X(68, 8, "Labels") \
  X(69, 10, "_Changed") \
  X(70, 12, "_Width") \
  X(71, 12, "_Height") \
  X(72, 7, "_SelectedNames") \
  X(73, 7, "SelectableNames") \
  X(74, 2, "RevertFocus") \
  X(75, 2, "RevertDialogFocus") \
  X(76, 10, "StyleAware") \
  X(77, 7, "GroupNames") \
  X(78, 10, "_ResizeHorz") \
  X(79, 10, "_ResizeVert") \
  X(80, 8, "GroupLabels") \
  X(81, 10, "HelpButton") \
  X(82, 12, "_InitWidth") \
  X(83, 12, "_InitHeight") \
  X(85, 5, "_ItemImageBG") \
  X(86, 5, "_ItemImageFG") \
  X(87, 7, "ItemImage") \
  X(88, 11, "ListType") \
  X(89, 2, "HelpTag") \
  X(90, 7, "HelpNames") \
  X(91, 7, "HelpPaths") \
  X(92, 2, "PlaceHolderMenu") \
  X(94, 10, "_AllowTouchDrag") \
  X(95, 10, "_AllowGestures") \
  X(96, 10, "SystemTitleBar") \
  X(97, 10, "TreeBoxNodes") \
  X(98, 11, "TreeLinkStyle") \
  X(99, 0, "TreeChildIndent") \
  X(100, 11, "TreeChildOrder") \
  X(101, 10, "TreeIndicateChildren") \
  X(102, 7, "TreeColumnsNames") \
  X(103, 8, "TreeColumnsTitles") \
  X(104, 5, "TreeColumnsWidths") \
  X(105, 5, "TreeColumnsJusts") \
  X(106, 10, "TreeAttributeWindow") \
  X(107, 11, "TreeInitialSashPercent") \
  X(108, 0, "TreeVerticalSBPosition") \
  X(109, 7, "TreeNodeTypeNames") \
  X(110, 8, "TreeNodeTypeHelpTexts") \
  X(111, 8, "TreeNodeTypePrefixs") \
  X(112, 8, "TreeNodeTypeAppends") \
  X(113, 2, "ExtActivateCommand") \
  X(114, 4, "_ExtActivateCommandID") \
  X(115, 0, "Integer") \
  X(116, 0, "MinInteger") \
  X(117, 0, "MaxInteger") \
  X(118, 0, "_IntegerBase") \
  X(119, 0, "Increment") \
  X(120, 0, "FastIncrement") \
  X(121, 0, "Rate") \
  X(122, 0, "Delay") \
  X(123, 10, "Wrap") \
  X(124, 11, "Alignment") \
  X(125, 0, "Length") \
  X(126, 11, "ProgressStyle") \
  X(127, 0, "Intervals") \
  X(128, 10, "Tracking") \
  X(129, 10, "_FocusFollowsPointer") \
  X(130, 7, "GroupImages") \
  X(131, 12, "DrawingWidth") \
  X(132, 12, "DrawingHeight") \
  X(133, 0, "_FGColor") \
  X(134, 0, "_BGColor") \
  X(135, 11, "LineStyle") \
  X(136, 11, "DrawingMode") \
  X(137, 10, "_Redraw") \
  X(138, 5, "_CursorPos") \
  X(139, 4, "_RectangleList") \
  X(140, 2, "Component") \
  X(141, 10, "ShowResizeMarks") \
  X(142, 11, "AcceptFirstMouse") \
  X(143, 11, "_Banding") \
  X(144, 4, "_Rectangle") \
  X(145, 10, "UseAttachments") \
  X(146, 0, "_Shadow") \
  X(147, 10, "_Virtual") \
  X(148, 10, "_Maximized") \
  X(149, 12, "_TopDecorDim") \
  X(150, 12, "_BottomDecorDim") \
  X(151, 12, "_LeftDecorDim") \
  X(152, 12, "_RightDecorDim") \
  X(153, 12, "_HelpX") \
  X(154, 12, "_HelpY") \
  X(155, 2, "_TrailName") \
  X(156, 11, "_DragType") \
  X(157, 0, "_Parent") \
  X(158, 10, "_BlockedInCB") \
  X(159, 0, "_Associate") \
  X(160, 10, "Resizeable") \
  X(161, 4, "_NakedWindow") \
  X(162, 12, "NakedWidth") \
  X(163, 12, "NakedHeight") \
  X(164, 7, "TreeNodeTypeExpandedImages") \
  X(165, 7, "TreeNodeTypeCollapsedImages") \
  X(166, 4, "_ZelvoWindow") \
  X(167, 10, "MaximizeButton") \
  X(168, 10, "MinimizeButton") \
  X(169, 11, "_Minimized") \
  X(170, 8, "GroupHelpText") \
  X(171, 2, "_TreeDragNode") \
  X(172, 2, "_TreeDropNode") \
  X(173, 10, "CheckVisible") \
  X(174, 0, "_LastParent") \
  X(175, 2, "_TreeExpColNode") \
  X(176, 4, "_NakedDisplay") \
  X(177, 10, "_MixedValue") \
  X(178, 10, "TreeDragEnabled") \
  X(179, 10, "SystemFrame") \
  X(180, 12, "_MenuSelection") \
  X(181, 11, "AutoFocus") \
  X(182, 0, "_TokenStart") \
  X(183, 0, "_TokenEnd") \
  X(184, 10, "_UserResize") \
  X(185, 10, "ReplayDismissEvent") \
  X(186, 0, "_SelAnchorPos") \
  X(187, 10, "_Highlight") \
  X(188, 12, "WidthGroup") \
  X(189, 12, "HeightGroup") \
  X(190, 0, "_LeftPos") \
  X(191, 0, "_RightPos") \
  X(192, 12, "_MinWidth") \
  X(193, 12, "_MinHeight") \
  X(194, 12, "MinColumns") \
  X(195, 12, "MinRows") \
  X(196, 10, "SelectionVisible") \
  X(197, 0, "_TopPos") \
  X(198, 0, "_BottomPos") \
  X(199, 0, "_HorzScroll") \
  X(200, 0, "_VertScroll") \
  X(201, 11, "KeyboardInput") \
  X(202, 0, "_KeyPressed") \
  X(203, 11, "TrailOutput") \
  X(204, 10, "AlwaysAvailable") \
  X(205, 10, "_OverlayPlane") \
  X(206, 10, "KeyboardAutoScroll") \
  X(207, 2, "PopupMenu") \
  X(208, 7, "_MenuNames") \
  X(209, 3, "Accelerator") \
  X(210, 0, "ForegroundColor") \
  X(211, 0, "BackgroundColor") \
  X(212, 10, "Collapsable") \
  X(213, 2, "RadioGroup") \
  X(214, 12, "TopOffset") \
  X(215, 12, "BottomOffset") \
  X(216, 12, "LeftOffset") \
  X(217, 12, "RightOffset") \
  X(218, 12, "HorzPoint") \
  X(219, 11, "HorzMethod") \
  X(220, 12, "HorzPosition") \
  X(221, 2, "HorzDialog") \
  X(222, 11, "HorzAtPoint") \
  X(223, 12, "HorzPosOffset") \
  X(224, 12, "VertPoint") \
  X(225, 11, "VertMethod") \
  X(226, 12, "VertPosition") \
  X(227, 2, "VertDialog") \
  X(228, 11, "VertAtPoint") \
  X(229, 12, "VertPosOffset") \
  X(230, 10, "RememberPosition") \
  X(231, 10, "SelectByCell") \
  X(232, 2, "_TreeCellSelNode") \
  X(233, 2, "_TreeCellSelCol") \
  X(234, 2, "DefaultButton") \
  X(235, 12, "ButtonAlignment") \
  X(236, 3, "_TreeCellInput") \
  X(237, 2, "_MenuActivateComp") \
  X(238, 2, "SizingTemplate") \
  X(239, 10, "SystemMenuButton") \
  X(240, 12, "_HorzSize") \
  X(241, 12, "_VertSize") \
  X(242, 2, "Cursor") \
  X(243, 13, "GroupStates") \
  X(244, 10, "TitleBar") \
  X(245, 4, "_Operation") \
  X(246, 4, "_Action") \
  X(247, 10, "SizeToFit") \
  X(248, 0, "PageIntervals") \
  X(249, 10, "_InChildResize") \
  X(250, 2, "String") \
  X(251, 3, "WideString") \
  X(252, 1, "Double") \
  X(253, 1, "MinDouble") \
  X(254, 1, "MaxDouble") \
  X(255, 0, "_Ordinal") \
  X(256, 0, "_Numerator") \
  X(257, 0, "_Denominator") \
  X(258, 1, "_Relation") \
  X(259, 11, "InputType") \
  X(260, 4, "_UserData") \
  X(261, 2, "ActivateCommand") \
  X(262, 4, "_ActivateCommandID") \
  X(263, 2, "FileName") \
  X(264, 2, "ResName") \
  X(265, 2, "Palette") \
  X(266, 4, "_PaletteID") \
  X(267, 0, "_LastModifier") \
  X(268, 10, "AlwaysHasFocus") \
  X(269, 10, "Password") \
  X(270, 11, "ScrollBarPosition") \
  X(271, 11, "Digits") \
  X(272, 2, "SelectCommand") \
  X(273, 4, "_SelectCommandID") \
  X(274, 10, "AutoRaise") \
  X(275, 10, "TreeDisplayRoot") \
  X(276, 9, "_MnemonicTable") \
  X(277, 7, "SymbolNames") \
  X(278, 7, "SymbolImages") \
  X(279, 10, "_TreeMultiCellHlight") \
  X(280, 7, "GroupItems") \
  X(281, 2, "_FocusGroup") \
  X(282, 2, "_ClassName") \
  X(283, 2, "_ParentName") \
  X(284, 7, "_ChildNames") \
  X(285, 5, "_TreeKeyPressed") \
  X(286, 10, "_Shown") \
  X(287, 10, "CascadeUpdateMode") \
  X(288, 10, "_MenuSensitive") \
  X(289, 5, "_SelectedItems") \
  X(290, 12, "_ListItemHeight") \
  X(291, 0, "_MaxWidth") \
  X(292, 0, "_MaxHeight") \
  X(293, 0, "_HorzScrollHeight") \
  X(294, 0, "_VertScrollWidth") \
  X(295, 0, "_FocusItem") \
  X(296, 2, "ArmCommand") \
  X(297, 4, "_ArmCommandID") \
  X(298, 2, "NoOpCommand") \
  X(299, 4, "_NoOpCommandID") \
  X(300, 5, "_MenuPos") \
  X(301, 12, "UpdateDelay") \
  X(302, 12, "SashPosition") \
  X(303, 2, "_DragGroup") \
  X(304, 12, "SashWidth") \
  X(305, 2, "DisarmCommand") \
  X(306, 4, "_DisarmCommandID") \
  X(307, 2, "FontName") \
  X(308, 0, "FontStyle") \
  X(309, 1, "FontSize") \
  X(310, 0, "AcceleratorCode") \
  X(311, 0, "_LabelPos") \
  X(312, 10, "ShowGroupHeading") \
  X(313, 10, "_Managed") \
  X(314, 10, "ReadOnly") \
  X(315, 0, "_SelAnchorRow") \
  X(316, 0, "_SelAnchorColumn") \
  X(317, 10, "CanReduceWidth") \
  X(318, 0, "_VisibleLines") \
  X(319, 2, "_DropGroup") \
  X(320, 10, "CaretVisible") \
  X(321, 2, "DragCursor") \
  X(322, 11, "FillMode") \
  X(323, 10, "RememberSize") \
  X(324, 10, "SizeByContents") \
  X(325, 2, "_HTMLAction") \
  X(326, 12, "NakedMinWidth") \
  X(327, 12, "NakedMinHeight") \
  X(328, 2, "IllegalDragCursor") \
  X(329, 11, "DecoratedStyle") \
  X(330, 10, "FixedWidth") \
  X(331, 10, "FixedHeight") \
  X(332, 12, "MaxColumns") \
  X(333, 11, "SortArrow") \
  X(334, 0, "_InstancePos") \
  X(335, 3, "DefaultHelpText") \
  X(336, 0, "_PopupMenuID") \
  X(337, 10, "UseOffsets") \
  X(338, 2, "_ResourceName") \
  X(339, 11, "LabelAlignment") \
  X(340, 11, "Gravity") \
  X(341, 10, "InfiniteRange") \
  X(342, 3, "_DragText") \
  X(343, 0, "UnitsPerRotation") \
  X(344, 10, "AutoHighlight") \
  X(345, 10, "SizeBox") \
  X(346, 2, "_LastEnteredItem") \
  X(347, 0, "_LastEnteredItemId") \
  X(348, 7, "RowNames") \
  X(349, 7, "ColumnNames") \
  X(350, 8, "RowLabels") \
  X(351, 8, "ColumnLabels") \
  X(352, 10, "CmdUpdateOnOpen") \
  X(353, 10, "_CopyActions") \
  X(354, 10, "CanReduceHeight") \
  X(355, 10, "SelectOnRMB") \
  X(356, 11, "_ValueChanged") \
  X(357, 10, "ActivateOnReturn") \
  X(358, 10, "_AllowReturn") \
  X(359, 10, "_AllowTab") \
  X(360, 0, "FontClass") \
  X(361, 11, "ForceOnScreen") \
  X(362, 11, "CascadeDirection") \
  X(363, 0, "_PasswordChar") \
  X(364, 10, "_TextChanged") \
  X(365, 10, "ScrollBarsWhenNeeded") \
  X(366, 10, "ResizableCols") \
  X(367, 10, "SelectCBRegardless") \
  X(368, 0, "LineIntervals") \
  X(369, 5, "ColumnWidths") \
  X(370, 5, "ColumnResizings") \
  X(371, 2, "_LastEnteredGroup") \
  X(372, 12, "_ZoomLevel") \
  X(373, 10, "ShowGrid") \
  X(374, 12, "DefaultColumnWidth") \
  X(375, 10, "TruncateLabel") \
  X(376, 2, "_ParentGridName") \
  X(377, 0, "UndoBufferSize") \
  X(378, 11, "_ShadowStyle") \
  X(379, 10, "PopupHelpEnabled") \
  X(380, 12, "_TopScreenOffset") \
  X(381, 12, "_BottomScreenOffset") \
  X(382, 12, "_LeftScreenOffset") \
  X(383, 12, "_RightScreenOffset") \
  X(384, 12, "_FirstObscuredChild") \
  X(385, 10, "ToolStyle") \
  X(386, 10, "VisibleInMenubar") \
  X(387, 10, "PopupCBRegardless") \
  X(388, 10, "PopupWhenInsen") \
  X(389, 10, "_BoldShadow") \
  X(390, 7, "_BoldShadowNames") \
  X(391, 10, "CompressUndos") \
  X(392, 10, "_ProgFocusChange") \
  X(393, 10, "DefaultButtonAction") \
  X(394, 7, "VisibleNames") \
  X(395, 10, "AllowKbdNavigate") \
  X(396, 12, "GifWidth") \
  X(397, 12, "GifHeight") \
  X(398, 12, "GifMinWidth") \
  X(399, 12, "GifMinHeight") \
  X(400, 10, "AllowActivate") \
  X(401, 2, "GifImage") \
  X(402, 11, "_DisplayFlags") \
  X(403, 13, "_ItemStates") \
  X(404, 0, "ValidDropTypes") \
  X(405, 10, "ValidDropSite") \
  X(406, 5, "_SelectableItems") \
  X(407, 8, "Values") \
  X(408, 0, "MatchLength") \
  X(409, 10, "MatchCase") \
  X(410, 1, "DoubleIncrement") \
  X(411, 1, "FastDoubleIncrement") \
  X(412, 10, "_SizingType") \
  X(413, 0, "TreeColorStrip") \
  X(414, 10, "CompleteMatch") \
  X(415, 10, "AutoCopy") \
  X(416, 2, "DoubleFormat") \
  X(417, 10, "TreeKeyboardInput") \
  X(418, 7, "_DragFiles") \
  X(419, 2, "_DragDevice") \
  X(420, 2, "UpdateCommand") \
  X(421, 4, "_UpdateCommandID") \
  X(422, 10, "ButtonAspect") \
  X(423, 10, "ValidDragSite") \
  X(424, 2, "_DragItem") \
  X(425, 0, "_DragItemIndex") \
  X(426, 2, "_DropItem") \
  X(427, 0, "_DropItemIndex") \
  X(428, 11, "AllowMouseWheel") \
  X(429, 11, "_GridRow") \
  X(430, 11, "_GridCol") \
  X(431, 2, "_ChildMenu") \
  X(432, 0, "_ChildMenuID") \
  X(433, 10, "_AllowSpace") \
  X(434, 11, "_GridHorzCells") \
  X(435, 11, "_GridVertCells") \
  X(436, 11, "_GridHorzResize") \
  X(437, 11, "_GridVertResize") \
  X(438, 2, "TitleBarImage") \
  X(439, 2, "_Name") \
  X(440, 0, "_Resizing") \
  X(441, 10, "CmdTrailOutput") \
  X(442, 7, "_SelectedColumnNames") \
  X(443, 5, "_SelectedColumns") \
  X(444, 7, "UnselectedImages") \
  X(445, 12, "LockedColumns") \
  X(446, 0, "_OverlappingAncestor") \
  X(447, 12, "LockedRows") \
  X(448, 0, "_ModuleID") \
  X(449, 10, "UseCmdRevnum") \
  X(450, 10, "ReadingOrder") \
  X(451, 5, "ItemForegroundColors") \
  X(452, 5, "ItemBackgroundColors") \
  X(453, 11, "_MinOverlayDepth") \
  X(454, 4, "_ContextID") \
  X(455, 4, "_LabelMsgID") \
  X(456, 4, "_HelpTextMsgID") \
  X(457, 9, "_LabelsMsgIDs") \
  X(458, 9, "_ItemHelpTextMsgIDs") \
  X(459, 0, "_PopupAncestor") \
  X(460, 11, "_PowerState") \
  X(461, 10, "_KeyProcessOrder") \
  X(462, 5, "Integers") \
  X(463, 6, "Doubles") \
  X(464, 7, "Strings") \
  X(465, 11, "ColumnSelectionPolicy") \
  X(466, 7, "SelectedImages") \
  X(467, 2, "AlwaysAbove") \
  X(468, 2, "_SelectedName") \
  X(469, 3, "_TrailData") \
  X(470, 0, "ImageWidth") \
  X(471, 0, "ImageHeight") \
  X(472, 9, "_ItemUserData") \
  X(473, 11, "ArcDirection") \
  X(474, 11, "ArcFillMode") \
  X(475, 11, "PolygonFillMode") \
  X(476, 10, "AlwaysOnTop") \
  X(477, 10, "AutoOpen") \
  X(478, 0, "_LastKeyPressed") \
  X(479, 10, "CheckDefaultButton") \
  X(480, 10, "AllowParentFocus") \
  X(481, 10, "DoubleBuffered") \
  X(482, 10, "ClipChildren") \
  X(483, 10, "AlwaysAllowEvents") \
  X(484, 2, "_Owner") \
  X(485, 0, "_OwnerID") \
  X(486, 13, "_RowVisibilities") \
  X(487, 13, "_ColumnVisibilities") \
  X(488, 7, "_SelectedRowNames") \
  X(489, 5, "_SelectedRows") \
  X(490, 10, "HighDPIEnabled") \
  X(491, 11, "RowSelectionPolicy") \
  X(492, 0, "_SelectedItem") \
  X(493, 3, "_Description") \
  X(494, 10, "ZGLCallbacks") \
  X(495, 4, "_ZGLWindow") \
  X(496, 12, "SelectDelay") \
  X(497, 10, "_AllowKeyChording") \
  X(498, 0, "_TokenLink") \
  X(499, 0, "LinkColor") \
  X(500, 2, "_Link") \
  X(501, 8, "ReservedWords") \
  X(502, 5, "ReservedFGColors") \
  X(503, 5, "ReservedBGColors") \
  X(504, 3, "ReservedDelimiters") \
  X(505, 11, "RichText") \
  X(506, 2, "UserClass") \
  X(507, 4, "_BrowserContext") \
  X(508, 3, "RichValue") \
  X(509, 13, "ColumnResizables") \
  X(510, 10, "_TreeAttributeFocus") \
  X(511, 11, "LineWidth") \
  X(512, 12, "DrawingMinWidth") \
  X(513, 12, "DrawingMinHeight") \
  X(514, 10, "ShowSign") \
  X(515, 2, "_DragComponent") \
  X(516, 10, "_Selected") \
  X(517, 11, "UseStandardWidth") \
  X(518, 0, "_CompSetID") \
  X(519, 2, "Style") \
  X(520, 0, "_StyleID") \
  X(521, 5, "_StyleStates") \
  X(522, 11, "HorzCells") \
  X(523, 11, "VertCells") \
  X(524, 11, "SystemFunction") \
  X(525, 10, "GalleryEventHandling") \
  X(526, 10, "AutoHorzScroll") \
  X(527, 11, "AlphaValue") \
  X(528, 10, "AllowBackgroundRaise") \
  X(529, 10, "InheritPopupMenu") \
  X(530, 12, "IdealWidth") \
  X(531, 12, "IdealHeight") \
  X(532, 11, "CloseButton") \
  X(533, 10, "LowerButton") \
  X(534, 10, "_AllowChording") \
  X(535, 10, "MenuOpen") \
  X(536, 10, "AutoSensitive") \
  X(537, 2, "StylePart") \
  X(538, 0, "_StylePartID") \
  X(539, 10, "DropShadow") \
  X(540, 10, "AutoCheck") \
  X(541, 0, "AlternateColor") \
  X(542, 10, "_Closing") \
  X(543, 10, "AllowCheck") \
  X(544, 10, "CheckSensitive") \
  X(545, 11, "HelpTextAlignment") \
  X(546, 11, "HelpTextColumns") \
  X(547, 11, "CascadeSensitive") \
  X(548, 12, "MinVisibleItems") \
  X(549, 10, "CmdUpdateMode") \
  X(550, 10, "UseStandardHeight") \
  X(551, 11, "_ClassId") \
  X(552, 2, "_DragMenu") \
  X(553, 0, "_DragMenuID") \
  X(554, 0, "_Index") \
  X(555, 10, "ClickOpen") \
  X(556, 7, "_ViewableNames") \
  X(557, 2, "_HTMLID") \
  X(558, 3, "CascadeHelpText") \
  X(736, 9, "_ActionList") \
  X(737, 0, "_DeviceValue") \
  X(738, 0, "_ResourceId") \
  X(739, 4, "_HashTable") \
  X(740, 5, "_SubComponents") \
  X(741, 0, "_SubCompCopy") \
  X(742, 0, "_TrailActionList") \
  X(743, 11, "_ComponentFlags") \
  X(744, 10, "_Resized") \
  X(745, 12, "_ResSearchId") \
  X(746, 4, "_Container") \
  X(747, 4, "_ClassParts") \
  X(748, 0, "_ActionCmdUpdate") \
  X(749, 12, "_X") \
  X(750, 12, "_Y") \
  X(751, 0, "_Font") \
  X(752, 4, "Layout") \
  X(753, 0, "_BlockingLevel") \
  X(754, 0, "_CommandRevnum") \
  X(755, 10, "_InEventloop") \
  X(756, 11, "_ParentMenuIndex") \
  X(758, 2, "_PlaceHolderButton") \
  X(759, 10, "_InCallback") \
  X(760, 9, "_TimerTrailList")
constexpr ui_attr_row kAttrRows[] = {
#define UI_ATTR_ROW(id, type, name) {id, type, name},
    UI_ATTR_ROWS(UI_ATTR_ROW)
#undef UI_ATTR_ROW
};
static_assert(sizeof kAttrRows / sizeof kAttrRows[0] == UI_ATTR_TABLE_ROWS);

// Application ids: 16 per data type from 560, then eight more Int32.
constexpr int kApplBlockTypes[] = {DB_TYPE_INT1,        DB_TYPE_INT32,       DB_TYPE_FLOAT,
                                   DB_TYPE_ASCII,       DB_TYPE_WCHAR,       DB_TYPE_VOID,
                                   DB_TYPE_INT_ARRAY,   DB_TYPE_FLOAT_ARRAY, DB_TYPE_ASCII_ARRAY,
                                   DB_TYPE_WCHAR_ARRAY, DB_TYPE_VOID_ARRAY};
constexpr int kApplFirst = 560;
constexpr int kApplBlockEnd = 736;
constexpr int kApplExtraFirst = 761;

struct RuntimeTable {
  ui_krn_attr_entry entries[UI_ATTR_MAX_ID + 1];
  RuntimeTable() : entries{} {
    for (int id = kApplFirst; id < kApplBlockEnd; ++id) {
      put(id, kApplBlockTypes[(id - kApplFirst) / 16], "");
    }
    for (int id = kApplExtraFirst; id <= UI_ATTR_MAX_ID; ++id) put(id, DB_TYPE_INT32, "");
    for (const ui_attr_row& row : kAttrRows) put(row.id, row.type, row.name);
  }
  void put(int id, int type, const char* name) { entries[id] = {type, db_type_code(type), name}; }
};

// The table is the same for every database; the key only publishes it.
const RuntimeTable& runtime_table() {
  static const RuntimeTable table;
  return table;
}

DBHandle g_attr_db_key = DB_HANDLE_ERROR;
constexpr const char* kAttrDbName = "UI_KRN_ATTR_DB";

}  // namespace

const ui_attr_row* _ui_attr_table_rows() { return kAttrRows; }

int _ui_krn_init_attr_db(DBHandle parent) {
  const DBHandle key = db_add_subkey(parent, kAttrDbName, DB_STORAGE_PLAIN);
  if (key == DB_HANDLE_ERROR) return -1;
  const void* word = runtime_table().entries;
  if (db_add_value(key, 0, DB_TYPE_VOID, &word, 0) == DB_HANDLE_ERROR) return -1;
  g_attr_db_key = key;
  return 0;
}

const ui_krn_attr_entry* _ui_krn_attr_db() {
  // A handle kept across a terminated database may name another key now.
  if (g_attr_db_key == DB_HANDLE_ERROR || db_key_is_valid(g_attr_db_key) == 0) return nullptr;
  const char* name = db_key_name(g_attr_db_key);
  if (name == nullptr || std::strcmp(name, kAttrDbName) != 0) return nullptr;
  void* word = nullptr;
  int code = 0;
  if (db_retrieve_value_and_info(g_attr_db_key, 0, &word, &code, nullptr, nullptr) != 0 ||
      code != db_type_code(DB_TYPE_VOID)) {
    return nullptr;
  }
  return static_cast<const ui_krn_attr_entry*>(word);
}

int _ui_krn_attr_data_type(int id, int* out) {
  const ui_krn_attr_entry* table = _ui_krn_attr_db();
  if (table == nullptr || id < 0 || id > UI_ATTR_MAX_ID) return -1;
  if (out != nullptr) *out = table[id].code;
  return 0;
}

int _ui_krn_attr_type_number(int id, int* out) {
  const ui_krn_attr_entry* table = _ui_krn_attr_db();
  if (table == nullptr || id < 1 || id > UI_ATTR_MAX_ID) return -1;
  if (out != nullptr) *out = table[id].type;
  return 0;
}

const char* _ui_krn_attr_name(DBHandle component, int id) {
  if (id < 1 || id > UI_ATTR_MAX_ID) return nullptr;
  // An application id takes the name the component's class registered.
  if (((id >= 560 && id <= 735) || id >= 761) && component != DB_HANDLE_ERROR && db_key_is_valid(component) != 0 &&
      db_value_by_name(component, 551) != DB_HANDLE_ERROR) {
    const int class_id = _ui_krn_get_class_id(component);
    const char* name = class_id >= 0 ? _ui_krn_class_attr_name(class_id & 0x7F, id) : nullptr;
    if (name != nullptr) return name;
  }
  const ui_krn_attr_entry* table = _ui_krn_attr_db();
  return table != nullptr ? table[id].name : runtime_table().entries[id].name;
}

int _ui_krn_resource_attr(DBHandle component, int id) {
  const char* name = _ui_krn_attr_name(component, id);
  return name != nullptr && name[0] != '\0' && name[0] != '_' ? 1 : 0;
}
