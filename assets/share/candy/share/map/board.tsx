<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="board" tilewidth="70" tileheight="70" tilecount="55" columns="11">
 <image source="board.png" width="770" height="350"/>
 <tile id="16">
  <properties>
   <property name="color" type="int" value="1"/>
  </properties>
 </tile>
 <tile id="17">
  <properties>
   <property name="color" type="int" value="2"/>
  </properties>
 </tile>
 <tile id="18">
  <properties>
   <property name="color" type="int" value="3"/>
  </properties>
 </tile>
 <tile id="19">
  <properties>
   <property name="color" type="int" value="4"/>
  </properties>
 </tile>
 <tile id="20">
  <properties>
   <property name="color" type="int" value="5"/>
  </properties>
 </tile>
 <tile id="21">
  <properties>
   <property name="color" type="int" value="6"/>
  </properties>
 </tile>
 <tile id="22">
  <properties>
   <property name="t" type="int" value="1"/>
  </properties>
 </tile>
 <tile id="23">
  <properties>
   <property name="b" type="int" value="1"/>
  </properties>
 </tile>
 <tile id="24">
  <properties>
   <property name="cs" type="int" value="1"/>
  </properties>
 </tile>
 <tile id="25">
  <properties>
   <property name="xr" type="int" value="1"/>
  </properties>
 </tile>
 <tile id="26">
  <properties>
   <property name="cm" type="int" value="1"/>
  </properties>
 </tile>
 <tile id="27">
  <properties>
   <property name="dlcolor" type="int" value="1"/>
   <property name="time" type="int" value="10"/>
  </properties>
 </tile>
 <tile id="28">
  <properties>
   <property name="dlcolor" type="int" value="2"/>
   <property name="time" type="int" value="10"/>
  </properties>
 </tile>
 <tile id="29">
  <properties>
   <property name="dlcolor" type="int" value="3"/>
   <property name="time" type="int" value="10"/>
  </properties>
 </tile>
 <tile id="30">
  <properties>
   <property name="dlcolor" type="int" value="4"/>
   <property name="time" type="int" value="10"/>
  </properties>
 </tile>
 <tile id="31">
  <properties>
   <property name="dlcolor" type="int" value="5"/>
   <property name="time" type="int" value="10"/>
  </properties>
 </tile>
 <tile id="32">
  <properties>
   <property name="dlcolor" type="int" value="6"/>
   <property name="time" type="int" value="10"/>
  </properties>
 </tile>
 <tile id="33">
  <properties>
   <property name="dlcolor" type="int" value="1"/>
   <property name="time" type="int" value="15"/>
  </properties>
 </tile>
 <tile id="34">
  <properties>
   <property name="dlcolor" type="int" value="2"/>
   <property name="time" type="int" value="15"/>
  </properties>
 </tile>
 <tile id="35">
  <properties>
   <property name="dlcolor" type="int" value="3"/>
   <property name="time" type="int" value="15"/>
  </properties>
 </tile>
 <tile id="36">
  <properties>
   <property name="dlcolor" type="int" value="4"/>
   <property name="time" type="int" value="15"/>
  </properties>
 </tile>
 <tile id="37">
  <properties>
   <property name="dlcolor" type="int" value="5"/>
   <property name="time" type="int" value="15"/>
  </properties>
 </tile>
 <tile id="38">
  <properties>
   <property name="dlcolor" type="int" value="6"/>
   <property name="time" type="int" value="15"/>
  </properties>
 </tile>
 <tile id="39">
  <properties>
   <property name="dlcolor" type="int" value="1"/>
   <property name="time" type="int" value="20"/>
  </properties>
 </tile>
 <tile id="40">
  <properties>
   <property name="dlcolor" type="int" value="2"/>
   <property name="time" type="int" value="20"/>
  </properties>
 </tile>
 <tile id="41">
  <properties>
   <property name="dlcolor" type="int" value="3"/>
   <property name="time" type="int" value="20"/>
  </properties>
 </tile>
 <tile id="42">
  <properties>
   <property name="dlcolor" type="int" value="4"/>
   <property name="time" type="int" value="20"/>
  </properties>
 </tile>
 <tile id="43">
  <properties>
   <property name="dlcolor" type="int" value="5"/>
   <property name="time" type="int" value="20"/>
  </properties>
 </tile>
 <tile id="44">
  <properties>
   <property name="dlcolor" type="int" value="6"/>
   <property name="time" type="int" value="20"/>
  </properties>
 </tile>
 <tile id="45">
  <properties>
   <property name="start" type="int" value="1"/>
  </properties>
 </tile>
 <tile id="46">
  <properties>
   <property name="end" type="int" value="1"/>
  </properties>
 </tile>
 <tile id="47">
  <properties>
   <property name="fruitEnd" type="int" value="1"/>
  </properties>
 </tile>
 <tile id="48">
  <properties>
   <property name="begin" type="int" value="1"/>
  </properties>
 </tile>
</tileset>
